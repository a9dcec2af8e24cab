#pragma once

#include <QColor>

/// Legibility of text on what lies behind it, by the WCAG 2 contrast ratio of relative luminances
/// (1:1 for the same colour, 21:1 for black on white).
namespace TextContrast {

/// The least ratio any text of the application keeps against its background.
inline constexpr double kMinimumRatio = 4.5;

/// The dark and the light ink that text on a coloured fill is drawn in.
inline constexpr QRgb kDarkInk = 0xFF111827;
inline constexpr QRgb kLightInk = 0xFFF7F9FC;

/// Relative luminance of a colour's sRGB channels (its alpha is not looked at).
double relativeLuminance(const QColor &colour);
/// `top` painted over `below` with `top`'s alpha (source over); opaque when `below` is.
QColor over(const QColor &top, const QColor &below);
/// Contrast of `text` painted over `background`, a translucent text blended into it first.
double ratio(const QColor &text, const QColor &background);
/// The ink, dark or light, that reads better on `background`.
QColor inkOn(const QColor &background);

} // namespace TextContrast
