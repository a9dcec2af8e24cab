#pragma once

#include <QObject>

/// Whether the application is in the foreground (visible and holding the input focus). Every periodic
/// timer of the messenger and of the voice code skips its work while it is false. Only the shell
/// writes it, from the application's lifecycle state.
class AppActivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool foreground READ foreground NOTIFY foregroundChanged)
public:
    /// The one flag, made on first use; true at creation.
    static AppActivity &instance();

    bool foreground() const { return m_foreground; }
    /// Stores a new value and notifies; the value it already has changes nothing.
    void setForeground(bool foreground);

signals:
    void foregroundChanged(bool foreground);

private:
    AppActivity() = default;
    bool m_foreground = true;
};
