/*
 * Judges how well text reads on a background and picks the better of two inks. inkOn asks ratio
 * about each ink; ratio blends the text into the background with over, then compares the
 * luminances of the result and the background.
 */
#include "theme/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace TextContrast {

namespace {
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double relativeLuminance(const QColor &colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor over(const QColor &top, const QColor &below) {
    const double a = top.alphaF();
    const double b = below.alphaF();
    // Half-opaque over half-opaque gives 0.5 + 0.5 * 0.5 = 0.75.
    const double alpha = a + b * (1 - a);
    // Both layers are fully transparent: mix would divide by zero.
    if (alpha <= 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    const auto mix = [&](double x, double y) { return float((x * a + y * b * (1 - a)) / alpha); };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()), float(alpha));
}

double ratio(const QColor &text, const QColor &background) {
    const double front = relativeLuminance(over(text, background));
    const double back = relativeLuminance(background);
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}

QColor inkOn(const QColor &background) {
    const QColor dark = QColor::fromRgba(kDarkInk);
    const QColor light = QColor::fromRgba(kLightInk);
    // A tie goes to the dark ink.
    return ratio(dark, background) >= ratio(light, background) ? dark : light;
}

} // namespace TextContrast
