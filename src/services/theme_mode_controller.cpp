/*
 * Holds the theme choice in memory and mirrors it to one stored preference. load() and setMode()
 * both go through apply(), which assigns the mode and emits modeChanged, while toggle() picks a
 * mode and hands it to setMode(). Until load() has run, a stored choice has no effect.
 */
#include "services/theme_mode_controller.h"

#include "platform/colour_scheme.h"
#include "platform/preferences.h"

namespace {
const QString kPreferenceKey = QStringLiteral("zentrovia_theme_mode");
}

ThemeModeController &ThemeModeController::instance() {
    // Allocated once and not deleted, so the controller stays usable while static objects are
    // destroyed at exit.
    static ThemeModeController *controller = new ThemeModeController;
    return *controller;
}

QString ThemeModeController::storedName(Mode mode) {
    switch (mode) {
    case Mode::Dark:
        return QStringLiteral("dark");
    case Mode::Light:
        return QStringLiteral("light");
    case Mode::System:
        break;
    }
    return QStringLiteral("system");
}

void ThemeModeController::apply(Mode mode) {
    // A repeated mode emits nothing: load() with an empty store leaves the initial System
    // silently.
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void ThemeModeController::load() {
    Mode mode = Mode::System;
    try {
        const QString stored =
            Preferences::instance().string(kPreferenceKey).value_or(QStringLiteral("system"));
        if (stored == QLatin1String("light"))
            mode = Mode::Light;
        else if (stored == QLatin1String("dark"))
            mode = Mode::Dark;
    } catch (...) {
        mode = Mode::System;
    }
    apply(mode);
}

void ThemeModeController::setMode(Mode mode) {
    apply(mode);
    try {
        Preferences::instance().setString(kPreferenceKey, storedName(mode));
    } catch (...) {
        // The store could not be written: the mode stays in force for this run.
    }
}

void ThemeModeController::toggle() {
    const bool towardsLight =
        m_mode == Mode::Dark || (m_mode == Mode::System && PlatformColourScheme::platformPrefersDark());
    // The result is never System, so one toggle ends following the platform until setMode(System)
    // is called.
    setMode(towardsLight ? Mode::Light : Mode::Dark);
}
