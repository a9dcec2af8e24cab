/*
 * Builds the boxes and text styles of the review look from constants, a new value at each call, so
 * nothing here depends on the theme's brightness.
 */
#include "theme/zentrovia_review_theme.h"

#include "theme/zentrovia_type_scale.h"

namespace {
// Takes 0xRRGGBB: fromRgb ignores the alpha byte and the opacity sets it.
QColor withOpacity(QRgb rgb, qreal opacity) {
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}
} // namespace

ZentroviaReviewTheme *ZentroviaReviewTheme::create(QQmlEngine *, QJSEngine *) {
    // One object for all engines; C++ ownership keeps an engine from deleting it while another
    // still uses it.
    static ZentroviaReviewTheme *theme = new ZentroviaReviewTheme;
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

ZentroviaBoxDecoration ZentroviaReviewTheme::critiquesInnerBox() {
    ZentroviaBoxDecoration box;
    box.gradientStart = QColor::fromRgba(0xFF0E2038);
    box.gradientStop = QColor::fromRgba(0xFF08172D);
    // The 0.08 to either side of the centre gives the top-to-bottom run its slant.
    box.gradientBegin = QPointF(-0.08, -1);
    box.gradientEnd = QPointF(0.08, 1);
    box.borderColor = withOpacity(0x1E73BE, 0.24);
    box.borderWidth = 1;
    box.radius = 14;
    return box;
}

ZentroviaBoxDecoration ZentroviaReviewTheme::critiqueCardDecoration() {
    // gradientStart stays invalid, so hasGradient is false and the colour fills the box.
    ZentroviaBoxDecoration box;
    box.color = withOpacity(0x061121, 0.34);
    box.borderColor = withOpacity(0xFFFFFF, 0.14);
    box.borderWidth = 1;
    box.radius = 12;
    return box;
}

ZentroviaReviewTextStyle ZentroviaReviewTheme::cardTitle() {
    ZentroviaReviewTextStyle style;
    style.color = QColor::fromRgba(0xFFF2F7FF);
    style.size = 16;
    style.weight = 700;
    style.lineHeight = 1.3;
    style.letterSpacing = ZentroviaTypeScale::titleMedium.letterSpacing;
    return style;
}

ZentroviaReviewTextStyle ZentroviaReviewTheme::sectionLabel() {
    // Values in field order: colour, size, weight, line height, letter spacing.
    return {QColor::fromRgba(0xFFE8F1FF), 14.72, 800, 0, 1.12};
}

ZentroviaReviewTextStyle ZentroviaReviewTheme::bodyText() {
    return {QColor::fromRgba(0xFFF2F7FF), 0, 600, 1.45, 0};
}

ZentroviaReviewTextStyle ZentroviaReviewTheme::mutedText() {
    return {withOpacity(0xD6E7FF, 0.76), 12.16, 0, 1.45, 0};
}

ZentroviaReviewTextStyle ZentroviaReviewTheme::metaText() {
    return {withOpacity(0xD6E7FF, 0.66), 12, 600, 0, 0};
}
