/*
 * Opens the messenger's channel and invitation dialogs and carries out their actions. The show
 * functions are coroutines: they hand a dialog file and its properties to DialogRequests, wait,
 * and turn the loose QVariant that comes back into a typed result. Site calls go through settle(),
 * which gives a failure as a value, so the code after a wait handles both outcomes in one place.
 * Since owners and dialogs can vanish during a wait, they are held by QPointer and tested again
 * afterwards.
 */
#include "messenger/servers/messenger_dialogs.h"

#include "platform/share_sheet.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/settled_call.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_requests.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QUrl dialogFile(const QString &name) {
    return AppNavigator::page(QStringLiteral("Messenger"), name);
}

// Free functions have no class to give a translation context, so a fixed one is named here. The
// translation files must use the same context, or the source text is shown.
QString tr(const char *text) {
    return QCoreApplication::translate("MessengerDialogs", text);
}

// Turns an empty answer into an AppError, so the caller meets it as a failure like any other and
// needs no second test.
QCoro::Task<MessengerInvite> createInvite(qint64 serverId) {
    const WpApiService api;
    const std::optional<MessengerInvite> invite = co_await api.createMessengerInvite(serverId);
    if (!invite)
        throw AppError(tr("Réponse invitation invalide."));
    co_return *invite;
}

} // namespace

QCoro::Task<std::optional<ChannelEditorResult>>
showChannelEditorDialog(QObject *owner, QString confirmLabel, QString title, QString type,
                        QString initialName, QString initialIcon, int initialUserLimit) {
    const QVariantMap properties{{QStringLiteral("confirmLabel"), confirmLabel},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("type"), type},
                                 {QStringLiteral("initialName"), initialName},
                                 {QStringLiteral("initialIcon"), initialIcon},
                                 {QStringLiteral("initialUserLimit"), initialUserLimit}};
    const QVariant value = co_await DialogRequests::instance().exec(
        dialogFile(QStringLiteral("ChannelEditorDialog")), properties, owner);
    // An invalid value, or one without a name, becomes an empty optional, so the caller tests only
    // that.
    co_return ChannelEditorResult::fromVariant(value);
}

// The name is taken by value because it is read after the wait, when a reference to the caller's
// string might no longer hold.
QCoro::Task<> showCreateInviteDialog(QObject *owner, qint64 serverId, QString serverName) {
    QPointer<QObject> opener(owner);
    QPointer<DialogRequest> progress =
        DialogRequests::instance().open(dialogFile(QStringLiteral("InviteProgressDialog")), {}, owner);
    QCoro::Task<MessengerInvite> create = createInvite(serverId);
    // A failure comes back in `invite` and is not thrown, so the progress dialog below is closed
    // in both cases.
    const Settled<MessengerInvite> invite = co_await settle(std::move(create));
    // Closed by the member (Escape) before the site answered: the answer is dropped.
    if (!opener || !progress || progress->finished())
        co_return;
    // Closed before anything else is shown, so neither the error nor the next dialog appears
    // together with it.
    progress->close();
    if (invite.failure) {
        TransientNotifications::instance().show(*invite.failure);
        co_return;
    }
    // Built as a named value: GCC 12 mishandles braced arguments of a call inside co_await.
    QVariantMap properties;
    properties.insert(QStringLiteral("serverName"), serverName);
    properties.insert(QStringLiteral("url"), invite.value.url);
    properties.insert(QStringLiteral("code"), invite.value.code);
    co_await DialogRequests::instance().exec(dialogFile(QStringLiteral("InviteReadyDialog")), properties,
                                             opener);
}

QCoro::Task<std::optional<qint64>> showJoinInviteDialog(QObject *owner) {
    const QVariantMap properties;
    const QVariant value = co_await DialogRequests::instance().exec(
        dialogFile(QStringLiteral("JoinInviteDialog")), properties, owner);
    if (!value.isValid())
        co_return std::nullopt;
    // Text that is not a number converts to 0, so the test below turns it away together with 0 and
    // negative ids; 42 passes.
    const qint64 id = value.toLongLong();
    if (id <= 0)
        co_return std::nullopt;
    co_return id;
}

// ---- invitation texts and actions ----------------------------------------------------------------

QString InviteTexts::link(const QString &url, const QString &code) {
    return url.isEmpty() ? code : url;
}

QString InviteTexts::shareText(const QString &serverName, const QString &url, const QString &code) {
    // Both values go into one arg() call, which fills the places in a single pass. Chained calls
    // would put the link into a server name that itself contains "%2".
    if (!url.isEmpty())
        return tr("Rejoins mon serveur Zentrovia « %1 » : %2").arg(serverName, url);
    return tr("Rejoins mon serveur Zentrovia « %1 » avec le code %2").arg(serverName, code);
}

QString InviteTexts::shareSubject(const QString &serverName) {
    return tr("Invitation %1").arg(serverName);
}

namespace {
void copy(const QString &text) {
    if (ShareSheet *sheet = ShareSheet::instance())
        sheet->copyText(text);
}
} // namespace

void InviteReadyActions::copyCode() {
    copy(m_code);
    TransientNotifications::instance().show(tr("Code copié."));
}

void InviteReadyActions::copyLink() {
    copy(link());
    TransientNotifications::instance().show(tr("Lien copié."));
}

void InviteReadyActions::share() {
    const QString text = InviteTexts::shareText(m_serverName, m_url, m_code);
    ShareSheet *sheet = ShareSheet::instance();
    // The clipboard notice belongs to the fallback below; a share that was accepted returns here
    // without one.
    if (sheet && sheet->shareText(text, InviteTexts::shareSubject(m_serverName)))
        return;
    // No share UI here (or it refused): the invitation goes to the clipboard.
    copy(text);
    TransientNotifications::instance().show(tr("Invitation copiée dans le presse-papiers."));
}

// ---- joining by invitation ------------------------------------------------------------------------

void JoinInviteDialogState::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    // The name and the error were found for the earlier text and would be wrong beside the new
    // one.
    m_serverName.clear();
    m_error.clear();
    emit changed();
}

// Starts the check and lets go of the task, which runs on by itself. C++ code that needs to know
// the end awaits checkAndWait().
void JoinInviteDialogState::check() {
    checkAndWait();
}

QCoro::Task<> JoinInviteDialogState::checkAndWait() {
    const QString typed = m_text.trimmed();
    // m_busy is shared with joinAndWait(), so a check and a join never run at once. Blank text or
    // a second call returns without a signal.
    if (typed.isEmpty() || m_busy)
        co_return;
    QPointer<JoinInviteDialogState> self(this);
    m_busy = true;
    m_error.clear();
    m_serverName.clear();
    // Sent before the request, so the view can show the busy state while the answer is awaited.
    emit changed();
    const WpApiService api;
    QCoro::Task<MessengerServer> fetch = api.fetchMessengerInvite(typed);
    const Settled<MessengerServer> reply = co_await settle(std::move(fetch));
    // The dialog's state may have been destroyed during the wait; from here on, members are
    // reached only through `self`.
    if (!self)
        co_return;
    // One of the two is set, never both, as they were cleared before the request. A server that
    // came without a name leaves the name empty with no error.
    if (reply.failure)
        self->m_error = *reply.failure;
    else
        self->m_serverName = reply.value.name.value_or(QString());
    self->m_busy = false;
    emit self->changed();
}

void JoinInviteDialogState::join() {
    joinAndWait();
}

// Works like checkAndWait(), but keeps m_serverName, so a name found by the check stays on view
// while joining.
QCoro::Task<> JoinInviteDialogState::joinAndWait() {
    const QString typed = m_text.trimmed();
    if (typed.isEmpty() || m_busy)
        co_return;
    QPointer<JoinInviteDialogState> self(this);
    m_busy = true;
    m_error.clear();
    emit changed();
    const WpApiService api;
    // Sent as typed: only the check takes the code out of a link.
    QCoro::Task<MessengerServer> join = api.joinMessengerInvite(typed);
    const Settled<MessengerServer> reply = co_await settle(std::move(join));
    if (!self)
        co_return;
    // Cleared before either outcome is handled: left set, it would make each later check or join
    // return at once.
    self->m_busy = false;
    if (reply.failure) {
        self->m_error = *reply.failure;
        emit self->changed();
        co_return;
    }
    emit self->changed();
    // Comes last, since a listener may close the dialog and destroy this object. The id is read
    // from the coroutine's own `reply`, and nothing touches `self` afterwards.
    emit self->joined(reply.value.id);
}
