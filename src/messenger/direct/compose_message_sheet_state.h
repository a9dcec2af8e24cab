#pragma once

#include "services/wp_api_service.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

/// The state of the compose sheet that writes a first message to any member by login or e-mail.
class ComposeMessageSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The recipient as typed: a member's login or e-mail address.
    Q_PROPERTY(QString recipient READ recipient WRITE setRecipient NOTIFY recipientChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    /// The site cannot be reached: nothing is sent; the fields keep what was typed.
    Q_PROPERTY(bool siteUnreachable READ siteUnreachable NOTIFY siteUnreachableChanged)
public:
    explicit ComposeMessageSheetState(QObject *parent = nullptr);

    QString recipient() const { return m_recipient; }
    void setRecipient(const QString &recipient);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    bool sending() const { return m_sending; }
    bool siteUnreachable() const;

    /// Sends the trimmed message to the trimmed recipient; both are required ("Destinataire et
    /// message requis."). A failure is shown as a notification and the fields keep their text.
    /// Does nothing while the site cannot be reached.
    Q_INVOKABLE void submit();

signals:
    void recipientChanged();
    void messageChanged();
    void sendingChanged();
    void siteUnreachableChanged();
    /// The message was posted: the recipient's user id as the site found him (0 when it does not
    /// say) and the recipient as typed, trimmed.
    void sent(qint64 recipientId, const QString &recipient);

private:
    QCoro::Task<> send(QString recipient, QString message);
    void setSending(bool sending);

    WpApiService m_api;
    QString m_recipient;
    QString m_message;
    bool m_sending = false;
};
