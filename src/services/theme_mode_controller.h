#pragma once

#include <QObject>
#include <QString>

/// The member's choice of theme: follow the platform, light or dark. Persisted in the preference
/// `zentrovia_theme_mode`; the application view follows it.
class ThemeModeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    /// The one controller, made on first use; the mode is System until load().
    static ThemeModeController &instance();

    Mode mode() const { return m_mode; }
    /// Reads the stored mode; a missing or unknown value, or a failing store, gives System.
    Q_INVOKABLE void load();
    /// Applies the mode at once, then stores it; a failure to store keeps the mode for the run.
    Q_INVOKABLE void setMode(ThemeModeController::Mode mode);
    /// Dark becomes light, System on a dark platform becomes light, anything else becomes dark.
    Q_INVOKABLE void toggle();

    static QString storedName(Mode mode);

signals:
    void modeChanged(ThemeModeController::Mode mode);

private:
    ThemeModeController() = default;
    void apply(Mode mode);
    Mode m_mode = Mode::System;
};
