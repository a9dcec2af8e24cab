#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

/// The one road for transient notifications (a failed action, a confirmation): the window's
/// notification host shows the current text for 4 s. A new notification replaces the one shown and
/// starts its own 4 s.
class TransientNotifications : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
public:
    static constexpr int kDurationMs = 4000;

    static TransientNotifications &instance();

    QString text() const { return m_text; }
    bool visible() const { return m_visible; }
    /// Shows a notification; blank texts are ignored.
    Q_INVOKABLE void show(const QString &text);
    /// Hides the notification shown, if any.
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    TransientNotifications();
    QTimer m_timer;
    QString m_text;
    bool m_visible = false;
};
