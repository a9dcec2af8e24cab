/*
 * Gives QML the application's colours, sizes and text styles through one object. The colour
 * getters read m_current, so they follow the animation step by step and share colorsChanged; dark
 * and the toggle's text and icon go by m_target and switch at once with darkChanged. Mode and
 * platform changes both reach follow, which sets m_target and starts m_animation, whose ticks
 * rebuild m_current between m_from and m_target. Sizes and text styles are compile-time constants,
 * the same in both brightnesses.
 */
#pragma once

#include "services/theme_mode_controller.h"
#include "theme/zentrovia_brand.h"
#include "theme/zentrovia_type_scale.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantAnimation>

/// The one theme every view reads its colours from: the brand theme of the present brightness (the
/// theme mode, or the platform's preference in system mode). A brightness change moves every colour
/// to the other theme over 200 ms, so that the whole window re-themes in one animation.
class ZentroviaTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True while the theme in force (not the animation's in-between colours) is the dark one.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    /// The mode controls' text and icon: chosen from the theme's brightness.
    Q_PROPERTY(QString modeToggleText READ modeToggleText NOTIFY darkChanged)
    Q_PROPERTY(QString modeToggleIcon READ modeToggleIcon NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    /// Muted text. The brand scheme has no on-surface-variant colour: its on-surface colour stands in.
    Q_PROPERTY(QColor onSurfaceVariant READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    Q_PROPERTY(QColor dividerTheme READ dividerTheme NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarTitle READ appBarTitle NOTIFY colorsChanged)
    Q_PROPERTY(QColor bottomNavBackground READ bottomNavBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor bottomNavIndicator READ bottomNavIndicator NOTIFY colorsChanged)
    Q_PROPERTY(QColor bottomNavSelected READ bottomNavSelected NOTIFY colorsChanged)
    Q_PROPERTY(QColor bottomNavUnselected READ bottomNavUnselected NOTIFY colorsChanged)
    Q_PROPERTY(QColor navRailBackground READ navRailBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor navRailUnselected READ navRailUnselected NOTIFY colorsChanged)
    Q_PROPERTY(QColor navRailSelected READ navRailSelected NOTIFY colorsChanged)
    Q_PROPERTY(QColor navRailIndicator READ navRailIndicator NOTIFY colorsChanged)
    Q_PROPERTY(QColor filledButtonBackground READ filledButtonBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor filledButtonForeground READ filledButtonForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor fabBackground READ fabBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor fabForeground READ fabForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor textFieldFill READ textFieldFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor textFieldBorder READ textFieldBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor textFieldEnabledBorder READ textFieldEnabledBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor textFieldFocusedBorder READ textFieldFocusedBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor placeholderText READ placeholderText NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor listRowSelectedForeground READ listRowSelectedForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor listRowIcon READ listRowIcon NOTIFY colorsChanged)
    Q_PROPERTY(QColor listRowSelectedBackground READ listRowSelectedBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor snackBarBackground READ snackBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor snackBarForeground READ snackBarForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor progressIndicator READ progressIndicator NOTIFY colorsChanged)
    Q_PROPERTY(QColor titleBarSurface READ titleBarSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor titleBarForeground READ titleBarForeground NOTIFY colorsChanged)

    // Shapes and type of the components.
    Q_PROPERTY(int themeAnimationMs MEMBER kThemeAnimationMs CONSTANT)
    Q_PROPERTY(int appBarHeight MEMBER kAppBarHeight CONSTANT)
    Q_PROPERTY(int appBarTitleSize MEMBER kAppBarTitleSize CONSTANT)
    Q_PROPERTY(int appBarTitleWeight MEMBER kAppBarTitleWeight CONSTANT)
    Q_PROPERTY(qreal appBarTitleSpacing MEMBER kAppBarTitleSpacing CONSTANT)
    Q_PROPERTY(int navLabelSize MEMBER kNavLabelSize CONSTANT)
    Q_PROPERTY(int bottomNavElevation MEMBER kBottomNavElevation CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER kButtonRadius CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER kFieldRadius CONSTANT)
    Q_PROPERTY(int fieldPaddingH MEMBER kFieldPaddingH CONSTANT)
    Q_PROPERTY(int fieldPaddingV MEMBER kFieldPaddingV CONSTANT)
    Q_PROPERTY(qreal fieldFocusedBorderWidth MEMBER kFieldFocusedBorderWidth CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER kCardRadius CONSTANT)
    Q_PROPERTY(int listRowRadius MEMBER kListRowRadius CONSTANT)
    Q_PROPERTY(int snackBarRadius MEMBER kSnackBarRadius CONSTANT)
    Q_PROPERTY(int dividerThickness MEMBER kDividerThickness CONSTANT)
    Q_PROPERTY(int dividerSpace MEMBER kDividerSpace CONSTANT)

    // The type scale (ZentroviaTypeScale).
    Q_PROPERTY(ZentroviaTextStyle displayLarge MEMBER kDisplayLarge CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle displayMedium MEMBER kDisplayMedium CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle displaySmall MEMBER kDisplaySmall CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle headlineLarge MEMBER kHeadlineLarge CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle headlineMedium MEMBER kHeadlineMedium CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle headlineSmall MEMBER kHeadlineSmall CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle titleLarge MEMBER kTitleLarge CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle titleMedium MEMBER kTitleMedium CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle titleSmall MEMBER kTitleSmall CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle labelLarge MEMBER kLabelLarge CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle labelMedium MEMBER kLabelMedium CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle labelSmall MEMBER kLabelSmall CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle bodyLarge MEMBER kBodyLarge CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle bodyMedium MEMBER kBodyMedium CONSTANT)
    Q_PROPERTY(ZentroviaTextStyle bodySmall MEMBER kBodySmall CONSTANT)
public:
    // In milliseconds. The constructor gives it to m_animation, and QML reads it as
    // themeAnimationMs, so a view can time a transition of its own to the colours.
    static constexpr int kThemeAnimationMs = 200;
    // QML reads these sizes through CONSTANT properties, which have no notify signal: a size that
    // is to change at run time needs a signal as well, or bindings keep the old value.
    static constexpr int kAppBarHeight = 48;
    static constexpr int kAppBarTitleSize = 16;
    static constexpr int kAppBarTitleWeight = 800;
    static constexpr qreal kAppBarTitleSpacing = 0.2;
    static constexpr int kNavLabelSize = 12;
    static constexpr int kBottomNavElevation = 2;
    static constexpr int kButtonRadius = 12;
    static constexpr int kFieldRadius = 12;
    static constexpr int kFieldPaddingH = 14;
    static constexpr int kFieldPaddingV = 12;
    // Fractional, hence a qreal property among the integer sizes of the field.
    static constexpr qreal kFieldFocusedBorderWidth = 1.6;
    static constexpr int kCardRadius = 14;
    static constexpr int kListRowRadius = 12;
    static constexpr int kSnackBarRadius = 10;
    static constexpr int kDividerThickness = 1;
    static constexpr int kDividerSpace = 1;
    // MEMBER in a Q_PROPERTY names a member of this class, so each entry of the type scale is
    // repeated here to be readable from QML. A new text style needs its constant here and its
    // property above.
    static constexpr ZentroviaTextStyle kDisplayLarge = ZentroviaTypeScale::displayLarge;
    static constexpr ZentroviaTextStyle kDisplayMedium = ZentroviaTypeScale::displayMedium;
    static constexpr ZentroviaTextStyle kDisplaySmall = ZentroviaTypeScale::displaySmall;
    static constexpr ZentroviaTextStyle kHeadlineLarge = ZentroviaTypeScale::headlineLarge;
    static constexpr ZentroviaTextStyle kHeadlineMedium = ZentroviaTypeScale::headlineMedium;
    static constexpr ZentroviaTextStyle kHeadlineSmall = ZentroviaTypeScale::headlineSmall;
    static constexpr ZentroviaTextStyle kTitleLarge = ZentroviaTypeScale::titleLarge;
    static constexpr ZentroviaTextStyle kTitleMedium = ZentroviaTypeScale::titleMedium;
    static constexpr ZentroviaTextStyle kTitleSmall = ZentroviaTypeScale::titleSmall;
    static constexpr ZentroviaTextStyle kLabelLarge = ZentroviaTypeScale::labelLarge;
    static constexpr ZentroviaTextStyle kLabelMedium = ZentroviaTypeScale::labelMedium;
    static constexpr ZentroviaTextStyle kLabelSmall = ZentroviaTypeScale::labelSmall;
    static constexpr ZentroviaTextStyle kBodyLarge = ZentroviaTypeScale::bodyLarge;
    static constexpr ZentroviaTextStyle kBodyMedium = ZentroviaTypeScale::bodyMedium;
    static constexpr ZentroviaTextStyle kBodySmall = ZentroviaTypeScale::bodySmall;

    /// The one theme, made on first use; follows ThemeModeController and the platform's scheme.
    static ZentroviaTheme &instance();
    // The QML engine calls this to get the singleton, as the constructor is private. It returns
    // the same object as instance() and leaves it in C++ ownership, so bindings and C++ code share
    // one animation and one set of colours.
    static ZentroviaTheme *create(QQmlEngine *, QJSEngine *);

    // Reads the target, so it already has the new value when darkChanged is emitted, before the
    // first blended colour. interpolate copies the target's flag too, so m_current.dark agrees
    // from the first tick on.
    bool dark() const { return m_target.dark; }
    // Names the mode opposite to the present one: "Mode clair" in the dark theme, "Mode sombre" in
    // the light one.
    QString modeToggleText() const;
    // An icon name that goes with the text: light_mode in the dark theme, dark_mode in the light
    // one.
    QString modeToggleIcon() const;
    /// The colours shown now (in between two themes while the animation runs).
    const BrandTheme &current() const { return m_current; }
    /// Follows the installed platform scheme and the mode again (after a scheme was installed).
    void refresh() { follow(); }
    /// The theme in force for this mode and platform preference.
    static bool isDarkFor(ThemeModeController::Mode mode, bool platformDark);
    /// The ink (dark or light) for text on `background`; a translucent background is seen over
    /// `below` (which a binding names, so that it follows the theme).
    Q_INVOKABLE static QColor inkOn(const QColor &background, const QColor &below = Qt::white);

    // The roles down to inversePrimary are copied one to one from the scheme by
    // ZentroviaBrand::build. During a switch each is a mix: halfway from 0xFFAD3A0E to 0xFFFF8A50,
    // primary is about (214, 98, 47). A new role needs an entry in ZVR_BRAND_COLOR_ROLES, which
    // gives it its member, its blending and its part in the comparison, then a value in build, a
    // getter here and a property above.
    QColor primary() const { return m_current.primary; }
    // The light ink in the light scheme and the dark ink in the dark one, as the two primaries
    // differ in brightness. Text drawn on primary must therefore use this role and not a fixed
    // ink.
    QColor onPrimary() const { return m_current.onPrimary; }
    QColor primaryContainer() const { return m_current.primaryContainer; }
    QColor onPrimaryContainer() const { return m_current.onPrimaryContainer; }
    QColor secondary() const { return m_current.secondary; }
    QColor onSecondary() const { return m_current.onSecondary; }
    QColor secondaryContainer() const { return m_current.secondaryContainer; }
    QColor onSecondaryContainer() const { return m_current.onSecondaryContainer; }
    // The same colour and the same ink in both schemes, so a switch leaves this pair unchanged.
    QColor tertiary() const { return m_current.tertiary; }
    QColor onTertiary() const { return m_current.onTertiary; }
    QColor error() const { return m_current.error; }
    QColor onError() const { return m_current.onError; }
    QColor surface() const { return m_current.surface; }
    // Also backs the onSurfaceVariant property, which has no getter of its own: changing this
    // colour changes both.
    QColor onSurface() const { return m_current.onSurface; }
    // In the dark scheme the five steps grow lighter from lowest to highest. In the light scheme
    // they grow darker from low to highest, while lowest stands apart: 0xFFF2F4F7 is darker than
    // low's 0xFFFFF8F5.
    QColor surfaceContainerLowest() const { return m_current.surfaceContainerLowest; }
    QColor surfaceContainerLow() const { return m_current.surfaceContainerLow; }
    QColor surfaceContainer() const { return m_current.surfaceContainer; }
    QColor surfaceContainerHigh() const { return m_current.surfaceContainerHigh; }
    QColor surfaceContainerHighest() const { return m_current.surfaceContainerHighest; }
    // The lighter of the two outlines in both schemes. It is thus the fainter line on the light
    // scheme's white surface, but the stronger one on the dark scheme's navy.
    QColor outline() const { return m_current.outline; }
    QColor outlineVariant() const { return m_current.outlineVariant; }
    // Opaque black in both schemes, as is scrim: a view that wants a translucent shade has to
    // lower the opacity itself.
    QColor shadow() const { return m_current.shadow; }
    QColor scrim() const { return m_current.scrim; }
    // The surface of the opposite scheme: navy 0xFF0E2038 in the light one, white in the dark one.
    // onInverseSurface swaps along with it, so the two belong together.
    QColor inverseSurface() const { return m_current.inverseSurface; }
    QColor onInverseSurface() const { return m_current.onInverseSurface; }
    QColor inversePrimary() const { return m_current.inversePrimary; }
    // Has the same values as surface in both themes, but build writes them out: a change to the
    // scheme's surface doesn't reach it.
    QColor pageBackground() const { return m_current.pageBackground; }
    // Matches surfaceContainerLowest in the same way, again as values of its own in build.
    QColor canvas() const { return m_current.canvas; }
    // outlineVariant at 45 %: 255 * 45 / 100 = 114.75, rounded to an alpha of 115. Being
    // translucent, it takes on some of the surface beneath.
    QColor divider() const { return m_current.divider; }
    // The same base at 40 %, an alpha of 102, so slightly fainter than divider.
    QColor dividerTheme() const { return m_current.dividerTheme; }
    // The primary in the light theme but a fixed navy in the dark one, whose lighter primary would
    // leave the bar's light ink hard to read.
    QColor appBarBackground() const { return m_current.appBarBackground; }
    // The light ink in both themes, as is appBarTitle; a new bar background has to be dark enough
    // for it.
    QColor appBarForeground() const { return m_current.appBarForeground; }
    QColor appBarTitle() const { return m_current.appBarTitle; }
    QColor bottomNavBackground() const { return m_current.bottomNavBackground; }
    QColor bottomNavIndicator() const { return m_current.bottomNavIndicator; }
    QColor bottomNavSelected() const { return m_current.bottomNavSelected; }
    // Opaque in the light theme, with an alpha of 0xC2 (about 76 %) in the dark one. The blend
    // moves alpha along with the channels, so it is translucent during a switch too.
    QColor bottomNavUnselected() const { return m_current.bottomNavUnselected; }
    QColor navRailBackground() const { return m_current.navRailBackground; }
    // The light ink at 72 %: 183.6 rounds to an alpha of 184. It suits both themes because the
    // rail is dark in both.
    QColor navRailUnselected() const { return m_current.navRailUnselected; }
    // The brand orange in both themes, not the scheme's primary, so a change of primary moves the
    // bottom bar's selection but not the rail's.
    QColor navRailSelected() const { return m_current.navRailSelected; }
    // The same orange at 22 %: 56.1 rounds to an alpha of 56, which lets the rail show through.
    QColor navRailIndicator() const { return m_current.navRailIndicator; }
    // 0xFFAD3A0E in both themes: the light scheme's primary, written out again in build for the
    // dark theme. Changing that primary alone would make the buttons of the two themes differ.
    QColor filledButtonBackground() const { return m_current.filledButtonBackground; }
    QColor filledButtonForeground() const { return m_current.filledButtonForeground; }
    // build copies it from filledButtonBackground, so that role has to be set before this one.
    QColor fabBackground() const { return m_current.fabBackground; }
    QColor fabForeground() const { return m_current.fabForeground; }
    QColor textFieldFill() const { return m_current.textFieldFill; }
    QColor textFieldBorder() const { return m_current.textFieldBorder; }
    // outline at 70 %: 178.5 rounds up to an alpha of 179. textFieldBorder is the same outline at
    // full strength.
    QColor textFieldEnabledBorder() const { return m_current.textFieldEnabledBorder; }
    // The scheme's primary; kFieldFocusedBorderWidth is the width that goes with it.
    QColor textFieldFocusedBorder() const { return m_current.textFieldFocusedBorder; }
    QColor placeholderText() const { return m_current.placeholderText; }
    // Equal to textFieldFill in both themes, so a field on a card stands out by its border alone.
    QColor cardColor() const { return m_current.cardColor; }
    // outlineVariant at 50 %: 127.5 rounds up to an alpha of 128.
    QColor cardBorder() const { return m_current.cardBorder; }
    QColor listRowSelectedForeground() const { return m_current.listRowSelectedForeground; }
    QColor listRowIcon() const { return m_current.listRowIcon; }
    // primaryContainer at 55 % in the light theme (alpha 140) and 35 % in the dark one (alpha 89).
    // As it is translucent, inkOn needs the row's surface as its second argument to judge text on
    // it.
    QColor listRowSelectedBackground() const { return m_current.listRowSelectedBackground; }
    // Dark in both themes, burgundy or navy, which is why one light foreground serves both.
    QColor snackBarBackground() const { return m_current.snackBarBackground; }
    QColor snackBarForeground() const { return m_current.snackBarForeground; }
    QColor progressIndicator() const { return m_current.progressIndicator; }
    QColor titleBarSurface() const { return m_current.titleBarSurface; }
    // The light ink at 92 %: 234.6 rounds to an alpha of 235. Both title bar surfaces are dark
    // enough to carry it.
    QColor titleBarForeground() const { return m_current.titleBarForeground; }

signals:
    // Emitted at each step of the animation and once more at its end. One signal serves all colour
    // roles, so their bindings are evaluated again at each step, even where the two themes share a
    // colour.
    void colorsChanged();
    // Emitted once per switch, after m_target is set and before the animation starts: a handler
    // sees the new dark() but still the old colours.
    void darkChanged();

private:
    // Takes the mode and the platform's preference at once, so the colours are right before any
    // signal arrives.
    ZentroviaTheme();
    // Where the mode's signal, the platform's signal and refresh meet. It looks for a newly
    // installed platform scheme first, then works out the brightness; if that is unchanged, a
    // running animation goes on undisturbed.
    void follow();
    // Moves the connections from the scheme watched so far to the installed one. The same scheme
    // again is left as it is, so repeated calls don't pile up connections; with none installed,
    // the old ones are just dropped.
    void watchPlatform();

    // Where the running blend starts: the colours shown at the moment of the switch, themselves in
    // between if the brightness changes twice within 200 ms.
    BrandTheme m_from;
    // The theme in force and the end of the blend. Its dark flag tells follow whether anything
    // changed.
    BrandTheme m_target;
    // Written by the constructor and the animation's two handlers; code that sets it elsewhere has
    // to emit colorsChanged, or the views keep the old colours.
    BrandTheme m_current;
    // Runs from 0.0 to 1.0 as a plain fraction; BrandTheme::interpolate does the blending of the
    // colours.
    QVariantAnimation m_animation;
    // The platform scheme whose signals are connected, not owned here; null when there is none or
    // after it was destroyed.
    QObject *m_watchedScheme = nullptr;
};
