/*
 * Keeps the shown colours in step with the theme mode and the platform's preference. A change of
 * either ends in follow, which picks the target theme and starts the animation; each tick blends
 * m_from into m_target and stores the result in m_current.
 */
#include "theme/zentrovia_theme.h"

#include "platform/colour_scheme.h"
#include "theme/text_contrast.h"

ZentroviaTheme &ZentroviaTheme::instance() {
    static ZentroviaTheme *theme = new ZentroviaTheme;
    return *theme;
}

ZentroviaTheme *ZentroviaTheme::create(QQmlEngine *, QJSEngine *) {
    ZentroviaTheme *theme = &instance();
    // The theme outlives every engine.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

bool ZentroviaTheme::isDarkFor(ThemeModeController::Mode mode, bool platformDark) {
    switch (mode) {
    case ThemeModeController::Mode::Dark:
        return true;
    case ThemeModeController::Mode::Light:
        return false;
    case ThemeModeController::Mode::System:
        break;
    }
    return platformDark;
}

QColor ZentroviaTheme::inkOn(const QColor &background, const QColor &below) {
    // Blended from the bottom up: white makes below opaque, so the contrast is measured on an
    // opaque colour.
    return TextContrast::inkOn(TextContrast::over(background, TextContrast::over(below, Qt::white)));
}

ZentroviaTheme::ZentroviaTheme() {
    const bool dark =
        isDarkFor(ThemeModeController::instance().mode(), PlatformColourScheme::platformPrefersDark());
    m_target = dark ? ZentroviaBrand::dark() : ZentroviaBrand::light();
    // All three start alike, so the first theme shows without an animation.
    m_from = m_current = m_target;
    m_animation.setDuration(kThemeAnimationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_current = BrandTheme::interpolate(m_from, m_target, value.toDouble());
        emit colorsChanged();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_current = m_target;
        emit colorsChanged();
    });
    connect(&ThemeModeController::instance(), &ThemeModeController::modeChanged, this,
            &ZentroviaTheme::follow);
    watchPlatform();
}

void ZentroviaTheme::watchPlatform() {
    PlatformColourScheme *scheme = PlatformColourScheme::instance();
    if (scheme == m_watchedScheme)
        return;
    // Drops both connections made below, so the earlier scheme can neither call follow nor clear
    // the new pointer.
    if (m_watchedScheme)
        disconnect(m_watchedScheme, nullptr, this, nullptr);
    m_watchedScheme = scheme;
    if (scheme) {
        connect(scheme, &PlatformColourScheme::changed, this, &ZentroviaTheme::follow);
        // Without this, the next call could disconnect from a deleted object.
        connect(scheme, &QObject::destroyed, this, [this] { m_watchedScheme = nullptr; });
    }
}

void ZentroviaTheme::follow() {
    watchPlatform();
    const bool dark =
        isDarkFor(ThemeModeController::instance().mode(), PlatformColourScheme::platformPrefersDark());
    // Compared with the target, not the shown colours: a repeated signal during the animation
    // doesn't restart it.
    if (dark == m_target.dark)
        return;
    // Needed first, as start does nothing on a running animation. The blend then sets out from the
    // colours on screen, so switching back halfway makes no jump.
    m_animation.stop();
    m_from = m_current;
    m_target = dark ? ZentroviaBrand::dark() : ZentroviaBrand::light();
    // Comes after m_target is set, since dark() and the toggle's text and icon read it.
    emit darkChanged();
    m_animation.start();
}

QString ZentroviaTheme::modeToggleText() const {
    return dark() ? tr("Mode clair") : tr("Mode sombre");
}

QString ZentroviaTheme::modeToggleIcon() const {
    return dark() ? QStringLiteral("light_mode") : QStringLiteral("dark_mode");
}
