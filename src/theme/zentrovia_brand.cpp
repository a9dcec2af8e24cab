#include "theme/zentrovia_brand.h"

#include <cmath>

namespace {
QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

QColor lerp(const QColor &a, const QColor &b, double t) {
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}
} // namespace

BrandTheme BrandTheme::interpolate(const BrandTheme &from, const BrandTheme &to, double t) {
    if (t >= 1.0)
        return to;
    BrandTheme mixed;
    mixed.dark = to.dark;
#define ZVR_BRAND_LERP(name) mixed.name = lerp(from.name, to.name, t);
    ZVR_BRAND_COLOR_ROLES(ZVR_BRAND_LERP)
#undef ZVR_BRAND_LERP
    return mixed;
}

bool BrandTheme::operator==(const BrandTheme &other) const {
    bool same = dark == other.dark;
#define ZVR_BRAND_SAME(name) same = same && name == other.name;
    ZVR_BRAND_COLOR_ROLES(ZVR_BRAND_SAME)
#undef ZVR_BRAND_SAME
    return same;
}

QColor ZentroviaBrand::withOpacity(QColor color, double percent) {
    color.setAlpha(int(std::lround(255.0 * percent / 100.0)));
    return color;
}

BrandScheme ZentroviaBrand::lightScheme() {
    BrandScheme s;
    s.dark = false;
    // The brand orange itself reads at 3:1 on white and under white text: the light scheme's primary,
    // drawn as text and under text, is a deeper shade that reads at 4.5:1 or more on every light
    // surface of the scheme (6.2:1 on white, 5.9:1 under the light ink).
    s.primary = argb(0xFFAD3A0E);
    s.onPrimary = argb(0xFFF7F9FC);
    s.primaryContainer = argb(0xFFFFE4D6);
    s.onPrimaryContainer = argb(0xFF442127);
    s.secondary = argb(0xFF442127);
    s.onSecondary = argb(0xFFF7F9FC);
    s.secondaryContainer = argb(0xFFF3E8E4);
    s.onSecondaryContainer = argb(0xFF442127);
    s.tertiary = argb(0xFFE04F12);
    s.onTertiary = argb(0xFFF7F9FC);
    s.error = argb(0xFFB3261E);
    s.onError = argb(0xFFFFFFFF);
    s.surface = argb(0xFFFFFFFF);
    s.onSurface = argb(0xFF111827);
    s.surfaceContainerLowest = argb(0xFFF2F4F7);
    s.surfaceContainerLow = argb(0xFFFFF8F5);
    s.surfaceContainer = argb(0xFFF7F0EC);
    s.surfaceContainerHigh = argb(0xFFF0E6E0);
    s.surfaceContainerHighest = argb(0xFFE8DDD6);
    s.outline = argb(0xFFEAD9CF);
    s.outlineVariant = argb(0xFFD9C8BC);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFF0E2038);
    s.onInverseSurface = argb(0xFFDBE8FF);
    s.inversePrimary = argb(0xFFFFB68A);
    return s;
}

BrandScheme ZentroviaBrand::darkScheme() {
    BrandScheme s;
    s.dark = true;
    // The brand orange falls under 4.5:1 on the higher dark surfaces (3.7:1 on the highest): the dark
    // scheme's primary is a lighter shade (4.8:1 there), and what is written on it takes the dark
    // ink (7.6:1; the light ink would read at 2.2:1).
    s.primary = argb(0xFFFF8A50);
    s.onPrimary = argb(0xFF111827);
    s.primaryContainer = argb(0xFF5C2410);
    s.onPrimaryContainer = argb(0xFFFFDBCB);
    s.secondary = argb(0xFFFFB4A2);
    s.onSecondary = argb(0xFF442127);
    s.secondaryContainer = argb(0xFF5A3036);
    s.onSecondaryContainer = argb(0xFFFFDAD6);
    s.tertiary = argb(0xFFE04F12);
    s.onTertiary = argb(0xFFF7F9FC);
    s.error = argb(0xFFFFB4AB);
    s.onError = argb(0xFF690005);
    s.surface = argb(0xFF0E2038);
    s.onSurface = argb(0xFFDBE8FF);
    s.surfaceContainerLowest = argb(0xFF07172B);
    s.surfaceContainerLow = argb(0xFF0F1D33);
    s.surfaceContainer = argb(0xFF102845);
    s.surfaceContainerHigh = argb(0xFF163252);
    s.surfaceContainerHighest = argb(0xFF1C3C5E);
    s.outline = argb(0xFF8B9BB0);
    s.outlineVariant = argb(0xFF3D4F66);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFFFFFFF);
    s.onInverseSurface = argb(0xFF111827);
    s.inversePrimary = argb(0xFFC94A1A);
    return s;
}

BrandTheme ZentroviaBrand::build(const BrandScheme &s, bool dark) {
    const auto pick = [dark](quint32 light, quint32 darkValue) { return argb(dark ? darkValue : light); };
    const QColor brand = argb(0xFFFC5F20);
    const QColor onBrand = argb(0xFFF7F9FC);
    BrandTheme t;
    t.dark = dark;
    t.primary = s.primary;
    t.onPrimary = s.onPrimary;
    t.primaryContainer = s.primaryContainer;
    t.onPrimaryContainer = s.onPrimaryContainer;
    t.secondary = s.secondary;
    t.onSecondary = s.onSecondary;
    t.secondaryContainer = s.secondaryContainer;
    t.onSecondaryContainer = s.onSecondaryContainer;
    t.tertiary = s.tertiary;
    t.onTertiary = s.onTertiary;
    t.error = s.error;
    t.onError = s.onError;
    t.surface = s.surface;
    t.onSurface = s.onSurface;
    t.surfaceContainerLowest = s.surfaceContainerLowest;
    t.surfaceContainerLow = s.surfaceContainerLow;
    t.surfaceContainer = s.surfaceContainer;
    t.surfaceContainerHigh = s.surfaceContainerHigh;
    t.surfaceContainerHighest = s.surfaceContainerHighest;
    t.outline = s.outline;
    t.outlineVariant = s.outlineVariant;
    t.shadow = s.shadow;
    t.scrim = s.scrim;
    t.inverseSurface = s.inverseSurface;
    t.onInverseSurface = s.onInverseSurface;
    t.inversePrimary = s.inversePrimary;

    t.pageBackground = pick(0xFFFFFFFF, 0xFF0E2038);
    t.canvas = pick(0xFFF2F4F7, 0xFF07172B);
    t.divider = withOpacity(s.outlineVariant, 45);
    t.dividerTheme = withOpacity(s.outlineVariant, 40);
    t.appBarBackground = dark ? argb(0xFF0F1D33) : s.primary;
    t.appBarForeground = onBrand;
    t.appBarTitle = onBrand;
    t.bottomNavBackground = pick(0xFFFFFFFF, 0xFF0F1D33);
    t.bottomNavIndicator = s.primaryContainer;
    t.bottomNavSelected = s.primary;
    t.bottomNavUnselected = pick(0xFF6B5A52, 0xC2D6E7FF);
    t.navRailBackground = pick(0xFF442127, 0xFF0F1D33);
    t.navRailUnselected = withOpacity(onBrand, 72);
    t.navRailSelected = brand;
    t.navRailIndicator = withOpacity(brand, 22);
    // Filled controls carry the light ink in both modes, on the deep shade of the orange (6.2:1).
    t.filledButtonBackground = dark ? argb(0xFFAD3A0E) : s.primary;
    t.filledButtonForeground = onBrand;
    t.fabBackground = t.filledButtonBackground;
    t.fabForeground = onBrand;
    t.textFieldFill = pick(0xFFFFFFFF, 0xFF102845);
    t.textFieldBorder = s.outline;
    t.textFieldEnabledBorder = withOpacity(s.outline, 70);
    t.textFieldFocusedBorder = s.primary;
    // A field's hint: muted beside typed text, yet 4.5:1 or more on every surface a field sits on
    // (Material's own hint grey reads at about 2.7:1).
    t.placeholderText = pick(0xFF596170, 0xFF98A9C2);
    t.cardColor = pick(0xFFFFFFFF, 0xFF102845);
    t.cardBorder = withOpacity(s.outlineVariant, 50);
    t.listRowSelectedForeground = s.primary;
    t.listRowIcon = s.primary;
    t.listRowSelectedBackground = withOpacity(s.primaryContainer, dark ? 35 : 55);
    t.snackBarBackground = pick(0xFF442127, 0xFF102845);
    t.snackBarForeground = onBrand;
    t.progressIndicator = s.primary;
    // The window's own title bar, chosen from the theme's brightness.
    t.titleBarSurface = pick(0xFF442127, 0xFF1E1F22);
    t.titleBarForeground = withOpacity(onBrand, 92);
    return t;
}

BrandTheme ZentroviaBrand::light() {
    return build(lightScheme(), false);
}

BrandTheme ZentroviaBrand::dark() {
    return build(darkScheme(), true);
}
