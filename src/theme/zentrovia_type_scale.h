#pragma once

#include <QObject>
#include <QQmlEngine>

/// One style of the theme's type scale (Material 3): pixel size, weight, line height as a factor of
/// the size (a view sets `lineHeightMode: Text.FixedHeight` and `lineHeight: size * lineHeight`) and
/// letter spacing in pixels.
struct ZentroviaTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(zentroviaTextStyle)
    Q_PROPERTY(qreal size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight CONSTANT)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing CONSTANT)
public:
    qreal size = 14;
    int weight = 400;
    qreal lineHeight = 1.43;
    qreal letterSpacing = 0;

    bool operator==(const ZentroviaTextStyle &other) const = default;
};

/// The Material 3 type scale: the size / line height pairs Material 3 gives (57/64 … 11/16).
namespace ZentroviaTypeScale {
// clang-format off
inline constexpr ZentroviaTextStyle displayLarge   {57, 400, 64.0 / 57, -0.25};
inline constexpr ZentroviaTextStyle displayMedium  {45, 400, 52.0 / 45, 0};
inline constexpr ZentroviaTextStyle displaySmall   {36, 400, 44.0 / 36, 0};
inline constexpr ZentroviaTextStyle headlineLarge  {32, 400, 40.0 / 32, 0};
inline constexpr ZentroviaTextStyle headlineMedium {28, 400, 36.0 / 28, 0};
inline constexpr ZentroviaTextStyle headlineSmall  {24, 400, 32.0 / 24, 0};
inline constexpr ZentroviaTextStyle titleLarge     {22, 400, 28.0 / 22, 0};
inline constexpr ZentroviaTextStyle titleMedium    {16, 500, 24.0 / 16, 0.15};
inline constexpr ZentroviaTextStyle titleSmall     {14, 500, 20.0 / 14, 0.1};
inline constexpr ZentroviaTextStyle labelLarge     {14, 500, 20.0 / 14, 0.1};
inline constexpr ZentroviaTextStyle labelMedium    {12, 500, 16.0 / 12, 0.5};
inline constexpr ZentroviaTextStyle labelSmall     {11, 500, 16.0 / 11, 0.5};
inline constexpr ZentroviaTextStyle bodyLarge      {16, 400, 24.0 / 16, 0.5};
inline constexpr ZentroviaTextStyle bodyMedium     {14, 400, 20.0 / 14, 0.25};
inline constexpr ZentroviaTextStyle bodySmall      {12, 400, 16.0 / 12, 0.4};
// clang-format on
} // namespace ZentroviaTypeScale
