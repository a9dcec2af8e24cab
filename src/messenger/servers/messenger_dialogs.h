#pragma once

#include "messenger/servers/channel_editor_form.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

// The messenger's dialogs that a state opens and awaits (through DialogRequests). Each takes the
// object it is opened for (`owner`): when the owner goes away the dialog closes and its result is
// dropped.

/// The channel editor: a new channel (blank initial values) or an existing one. Nothing when the
/// member cancels.
QCoro::Task<std::optional<ChannelEditorResult>>
showChannelEditorDialog(QObject *owner, QString confirmLabel, QString title, QString type,
                        QString initialName = {}, QString initialIcon = {}, int initialUserLimit = 0);

/// Asks the site for an invitation to a server and shows it; completes when the invitation dialog is
/// closed or the creation failed (its text as a transient notification). The progress dialog closes
/// with Escape, and an answer that comes after that is dropped.
QCoro::Task<> showCreateInviteDialog(QObject *owner, qint64 serverId, QString serverName);

/// The join dialog: the id of the server joined, or nothing when it was closed without joining.
QCoro::Task<std::optional<qint64>> showJoinInviteDialog(QObject *owner);

/// The texts of an invitation.
namespace InviteTexts {
/// The link shown and copied: the URL, or the code when there is none.
QString link(const QString &url, const QString &code);
/// The text handed to the share action.
QString shareText(const QString &serverName, const QString &url, const QString &code);
QString shareSubject(const QString &serverName);
} // namespace InviteTexts

/// The invitation dialog's actions: copy the code or the link, share the invitation (the system's
/// share UI, else the text to the clipboard), each confirmed by a transient notification.
class InviteReadyActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverName MEMBER m_serverName NOTIFY changed)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY changed)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)
public:
    explicit InviteReadyActions(QObject *parent = nullptr) : QObject(parent) {}
    QString link() const { return InviteTexts::link(m_url, m_code); }

    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void share();

signals:
    void changed();

private:
    QString m_serverName;
    QString m_url;
    QString m_code;
};

/// The join dialog's state: the typed link or code, the check of the invitation and the join.
class JoinInviteDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    /// The name of the server the last check found ("" for none).
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    explicit JoinInviteDialogState(QObject *parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    /// Typing clears the server found and the error.
    void setText(const QString &text);
    bool busy() const { return m_busy; }
    QString serverName() const { return m_serverName; }
    QString error() const { return m_error; }

    /// Which server the typed invitation leads to.
    Q_INVOKABLE void check();
    QCoro::Task<> checkAndWait();
    /// Joins with the trimmed text as typed; emits `joined` with the server's id (0 for none).
    Q_INVOKABLE void join();
    QCoro::Task<> joinAndWait();

signals:
    void changed();
    void joined(qint64 serverId);

private:
    QString m_text;
    bool m_busy = false;
    QString m_serverName;
    QString m_error;
};
