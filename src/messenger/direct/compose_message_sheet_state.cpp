/*
 * Holds the fields of the compose sheet and sends them as one private message. submit() checks and
 * trims the input, then send() posts it in a coroutine, with m_sending barring a second submission
 * until the first has ended. Success is told by the sent signal and failure by a notification;
 * neither clears the fields.
 */
#include "messenger/direct/compose_message_sheet_state.h"

#include "services/member_session.h"
#include "services/transient_notifications.h"
#include "utils/app_error.h"

#include <QPointer>

ComposeMessageSheetState::ComposeMessageSheetState(QObject *parent) : QObject(parent) {
    connect(&MemberSession::instance(), &MemberSession::reachabilityChanged, this,
            &ComposeMessageSheetState::siteUnreachableChanged);
}

bool ComposeMessageSheetState::siteUnreachable() const {
    return MemberSession::instance().siteUnreachable();
}

void ComposeMessageSheetState::setRecipient(const QString &recipient) {
    if (recipient == m_recipient)
        return;
    m_recipient = recipient;
    emit recipientChanged();
}

void ComposeMessageSheetState::setMessage(const QString &message) {
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void ComposeMessageSheetState::setSending(bool sending) {
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

void ComposeMessageSheetState::submit() {
    if (m_sending || siteUnreachable())
        return;
    // Trimmed copies are used, so white space alone counts as missing and the fields keep the text
    // as typed.
    const QString recipient = m_recipient.trimmed();
    const QString message = m_message.trimmed();
    if (recipient.isEmpty() || message.isEmpty()) {
        TransientNotifications::instance().show(tr("Destinataire et message requis."));
        return;
    }
    send(recipient, message);
}

// Both texts are taken by value: they must outlive the wait, and edits made meanwhile do not alter
// what is sent or reported.
QCoro::Task<> ComposeMessageSheetState::send(QString recipient, QString message) {
    QPointer<ComposeMessageSheetState> self(this);
    setSending(true);
    WpApiService::PrivateMessageExtras extras;
    extras.recipientLogin = recipient;
    const WpApiService api = m_api;
    try {
        const SentPrivateMessage reply = co_await api.sendPrivateMessage(message, std::move(extras));
        if (self)
            emit self->sent(reply.recipientId, recipient);
    } catch (const std::exception &failure) {
        if (self)
            TransientNotifications::instance().show(errorDisplay(failure));
    }
    // Reached after success and failure alike, so the sheet can submit again; slots of sent still
    // see sending as true.
    if (self)
        self->setSending(false);
}
