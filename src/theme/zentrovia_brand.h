#pragma once

#include <QColor>

// The colour roles of the brand theme: the colour scheme, then the colours of the components built
// from it. X(name) is one role.
// clang-format off
#define ZVR_BRAND_COLOR_ROLES(X) \
    X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(secondary) \
    X(onSecondary) X(secondaryContainer) X(onSecondaryContainer) X(tertiary) X(onTertiary) \
    X(error) X(onError) X(surface) X(onSurface) X(surfaceContainerLowest) \
    X(surfaceContainerLow) X(surfaceContainer) X(surfaceContainerHigh) X(surfaceContainerHighest) X(outline) \
    X(outlineVariant) X(shadow) X(scrim) X(inverseSurface) X(onInverseSurface) \
    X(inversePrimary) X(pageBackground) X(canvas) X(divider) X(dividerTheme) \
    X(appBarBackground) X(appBarForeground) X(appBarTitle) X(bottomNavBackground) X(bottomNavIndicator) \
    X(bottomNavSelected) X(bottomNavUnselected) X(navRailBackground) X(navRailUnselected) X(navRailSelected) \
    X(navRailIndicator) X(filledButtonBackground) X(filledButtonForeground) X(fabBackground) X(fabForeground) \
    X(textFieldFill) X(textFieldBorder) X(textFieldEnabledBorder) X(textFieldFocusedBorder) X(placeholderText) \
    X(cardColor) X(cardBorder) X(listRowSelectedForeground) X(listRowIcon) X(listRowSelectedBackground) \
    X(snackBarBackground) X(snackBarForeground) X(progressIndicator) X(titleBarSurface) X(titleBarForeground)
// clang-format on

/// The colour scheme of one brightness: the roles every component draws from.
struct BrandScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, onSecondary,
        secondaryContainer, onSecondaryContainer, tertiary, onTertiary, error, onError, surface, onSurface,
        surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest, outline, outlineVariant, shadow, scrim, inverseSurface, onInverseSurface,
        inversePrimary;
};

/// A complete theme: the scheme's roles and the component colours made from them.
struct BrandTheme {
    bool dark = false;
#define ZVR_BRAND_MEMBER(name) QColor name;
    ZVR_BRAND_COLOR_ROLES(ZVR_BRAND_MEMBER)
#undef ZVR_BRAND_MEMBER

    /// Each role moved `t` (0 to 1) of the way from `from` to `to`; the brightness is `to`'s.
    static BrandTheme interpolate(const BrandTheme &from, const BrandTheme &to, double t);
    bool operator==(const BrandTheme &other) const;
};

/// The application's light and dark themes around the brand orange.
class ZentroviaBrand {
public:
    static BrandTheme light();
    static BrandTheme dark();
    static BrandScheme lightScheme();
    static BrandScheme darkScheme();
    /// The theme made from a scheme; `dark` picks the second value where the components differ.
    static BrandTheme build(const BrandScheme &scheme, bool dark);
    /// The colour with its opacity set to `percent` % (alpha rounded to the nearest of 0 to 255).
    static QColor withOpacity(QColor color, double percent);
};
