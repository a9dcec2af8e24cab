/*
 * Holds the editable copy of a server's settings and sends each change to the site. The fields are
 * filled once from the hub's record, then every operation follows the same path: refuse when busy,
 * raise a busy flag, await the call, check that the object still exists, apply the answer or show
 * the failure, and lower the flag. Since that flag keeps operations from overlapping, each exit
 * after it is raised must lower it again, unless the object is gone. The API object and the server
 * id are copied into the coroutine before the wait, so the running call does not lean on members.
 */
#include "messenger/servers/messenger_server_settings_state.h"

#include "messenger/servers/messenger_dialogs.h"
#include "platform/file_picker.h"
#include "services/transient_notifications.h"
#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/settled_call.h"
#include "widgets/app_navigator.h"

#include <QHash>
#include <QPointer>

namespace {

void notify(const QString &text) {
    TransientNotifications::instance().show(text);
}

} // namespace

MessengerServerSettingsState::MessengerServerSettingsState(QObject *parent) : QObject(parent) {}

void MessengerServerSettingsState::setServerId(qint64 serverId) {
    if (serverId == m_serverId)
        return;
    m_serverId = serverId;
    emit serverChanged();
}

// Only stores the record. The editable fields are not refreshed from it here, so a record set
// after the start changes nothing but the fallback name for invitations.
void MessengerServerSettingsState::setServer(const MessengerServerSettings &server) {
    if (server == m_server)
        return;
    m_server = server;
    emit serverChanged();
}

// QML calls this after it has assigned the initial properties, so the record is in place when the
// fields are filled, whatever order the properties were set in.
void MessengerServerSettingsState::componentComplete() {
    fillFromServer();
}

void MessengerServerSettingsState::fillFromServer() {
    setName(m_server.name.value_or(QString()));
    setMedia(m_server.icon(), m_server.banner());
    setPublicValue(m_server.listed());
}

void MessengerServerSettingsState::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

QString MessengerServerSettingsState::iconInitial() const {
    const QString initial = ContentRules::initialOf(m_name.trimmed());
    return initial.isEmpty() ? QStringLiteral("?") : initial;
}

QString MessengerServerSettingsState::roleLine() const {
    static const QHash<QString, QString> french{{QStringLiteral("owner"), QStringLiteral("propriétaire")},
                                                {QStringLiteral("admin"), QStringLiteral("administrateur")},
                                                {QStringLiteral("member"), QStringLiteral("membre")}};
    // The second argument is the fallback: "owner" gives "Rôle : propriétaire", while a role
    // outside the table, say "guest", gives "Rôle : guest".
    return tr("Rôle : %1").arg(french.value(m_myRole, m_myRole));
}

// Takes all three flags so that one signal covers the change. A caller passes the current value
// for each flag it does not mean to alter.
void MessengerServerSettingsState::setBusy(bool saving, bool uploadingIcon, bool uploadingBanner) {
    if (saving == m_saving && uploadingIcon == m_uploadingIcon && uploadingBanner == m_uploadingBanner)
        return;
    m_saving = saving;
    m_uploadingIcon = uploadingIcon;
    m_uploadingBanner = uploadingBanner;
    emit busyChanged();
}

// Both addresses share one signal, so a caller that changes one picture passes the other's current
// address along.
void MessengerServerSettingsState::setMedia(const QString &iconUrl, const QString &bannerUrl) {
    if (iconUrl == m_iconUrl && bannerUrl == m_bannerUrl)
        return;
    m_iconUrl = iconUrl;
    m_bannerUrl = bannerUrl;
    emit mediaChanged();
}

void MessengerServerSettingsState::setPublicValue(bool value) {
    if (value == m_isPublic)
        return;
    m_isPublic = value;
    emit publicChanged();
}

// ---- pictures -------------------------------------------------------------------------------------

void MessengerServerSettingsState::pickAndUpload(const QString &kind) {
    pickAndUploadAndWait(kind);
}

// The kind is taken by value: a reference could outlive the caller's string once the coroutine
// suspends.
QCoro::Task<> MessengerServerSettingsState::pickAndUploadAndWait(QString kind) {
    if (busy())
        co_return;
    // Anything other than "banner" is handled as the icon here, while the upload receives the kind
    // as it was given.
    const bool banner = kind == QLatin1String("banner");
    QPointer<MessengerServerSettingsState> self(this);
    std::optional<QString> file;
    try {
        FilePicker *picker = FilePicker::instance();
        if (!picker)
            throw AppError(tr("Sélecteur de fichiers indisponible."));
        FilePicker::ImageRequest request;
        request.quality = 88;
        request.maxWidth = banner ? 1920 : 512;
        request.maxHeight = banner ? 1080 : 512;
        // No busy flag is up while the picker is open, so a save or a switch change can start
        // meanwhile; that is why busy() is tested again afterwards.
        file = co_await picker->pickImage(request);
    } catch (...) {
        if (self)
            notify(errorDisplay(std::current_exception()));
        co_return;
    }
    // Nothing picked, or a second operation began while the dialog was open: nothing changes.
    if (!self || !file || self->busy())
        co_return;

    // An icon gives (false, true, false), a banner (false, false, true). Saving can be passed as
    // false because busy() was just found false.
    self->setBusy(false, !banner, banner);
    const WpApiService api = self->m_api;
    const qint64 serverId = self->m_serverId;
    const QString path = *file;
    QCoro::Task<UploadedServerMedia> upload = api.uploadMessengerServerMedia(serverId, kind, path);
    const Settled<UploadedServerMedia> reply = co_await settle(std::move(upload));
    if (!self)
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
    } else {
        // The upload's own address comes first; when it is empty, the address in the returned
        // server record is used, if there is a record.
        QString url = reply.value.url;
        if (url.isEmpty() && reply.value.server)
            url = banner ? reply.value.server->banner() : reply.value.server->icon();
        // The other picture's address is read now, after the wait, and passed through unchanged.
        if (banner)
            self->setMedia(self->m_iconUrl, url);
        else
            self->setMedia(url, self->m_bannerUrl);
        notify(banner ? tr("Bannière mise à jour.") : tr("Icône mise à jour."));
    }
    self->setBusy(self->m_saving, false, false);
}

void MessengerServerSettingsState::clearMedia(const QString &kind) {
    clearMediaAndWait(kind);
}

QCoro::Task<> MessengerServerSettingsState::clearMediaAndWait(QString kind) {
    if (busy())
        co_return;
    const bool banner = kind == QLatin1String("banner");
    QPointer<MessengerServerSettingsState> self(this);
    // A removal counts as saving, not as uploading, so the two upload flags keep their values.
    setBusy(true, m_uploadingIcon, m_uploadingBanner);
    WpApiService::MessengerServerChanges changes;
    // Exactly one of the two clear flags is set, and neither the name nor the listing is filled
    // in, so unsaved edits of the name are not sent with a removal.
    changes.clearIcon = !banner;
    changes.clearBanner = banner;
    const WpApiService api = m_api;
    const qint64 serverId = m_serverId;
    QCoro::Task<std::optional<MessengerServerSettings>> update = api.updateMessengerServer(serverId, changes);
    const Settled<std::optional<MessengerServerSettings>> reply = co_await settle(std::move(update));
    if (!self)
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
    } else {
        // The removed one goes at once; the site's record, when it names them, has the last word.
        const QString icon = banner ? self->m_iconUrl : QString();
        const QString bannerUrl = banner ? QString() : self->m_bannerUrl;
        const std::optional<MessengerServerSettings> &server = reply.value;
        // Removing the banner with an answer that names no addresses keeps the icon and leaves the
        // banner empty. An address present in the record replaces the local one, for either
        // picture.
        self->setMedia(server ? server->iconUrl.value_or(icon) : icon,
                       server ? server->bannerUrl.value_or(bannerUrl) : bannerUrl);
    }
    self->setBusy(false, self->m_uploadingIcon, self->m_uploadingBanner);
}

// ---- directory listing ----------------------------------------------------------------------------

void MessengerServerSettingsState::setListed(bool value) {
    setListedAndWait(value);
}

QCoro::Task<> MessengerServerSettingsState::setListedAndWait(bool value) {
    if (busy())
        co_return;
    QPointer<MessengerServerSettingsState> self(this);
    // Shown before the call starts; the failure branch below sets the switch to the opposite of
    // the value asked for.
    setPublicValue(value);
    setBusy(true, m_uploadingIcon, m_uploadingBanner);
    WpApiService::MessengerServerChanges changes;
    changes.isPublic = value;
    const WpApiService api = m_api;
    const qint64 serverId = m_serverId;
    QCoro::Task<std::optional<MessengerServerSettings>> update = api.updateMessengerServer(serverId, changes);
    const Settled<std::optional<MessengerServerSettings>> reply = co_await settle(std::move(update));
    if (!self)
        co_return;
    if (reply.failure) {
        self->setPublicValue(!value);
        notify(*reply.failure);
    } else {
        // A record without `is_public` says nothing about the listing: the value asked for stays, so
        // that the switch (and the next save) do not quietly unlist the server.
        if (reply.value && reply.value->isPublic)
            self->setPublicValue(*reply.value->isPublic);
        notify(value ? tr("Serveur listé dans l’annuaire.") : tr("Serveur retiré de l’annuaire."));
    }
    self->setBusy(false, self->m_uploadingIcon, self->m_uploadingBanner);
}

// ---- save -----------------------------------------------------------------------------------------

void MessengerServerSettingsState::save() {
    saveAndWait();
}

QCoro::Task<> MessengerServerSettingsState::saveAndWait() {
    if (busy())
        co_return;
    // A name of blanks only is refused before any call. " Club " is sent as "Club", while the
    // field keeps the text as typed.
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        notify(tr("Le nom du serveur est requis."));
        co_return;
    }
    QPointer<MessengerServerSettingsState> self(this);
    setBusy(true, m_uploadingIcon, m_uploadingBanner);
    WpApiService::MessengerServerChanges changes;
    changes.name = name;
    // The listing goes along with every save, changed or not, so m_isPublic has to match what the
    // switch shows.
    changes.isPublic = m_isPublic;
    const WpApiService api = m_api;
    const qint64 serverId = m_serverId;
    QCoro::Task<std::optional<MessengerServerSettings>> update = api.updateMessengerServer(serverId, changes);
    const Settled<std::optional<MessengerServerSettings>> reply = co_await settle(std::move(update));
    if (!self)
        co_return;
    if (reply.failure) {
        notify(*reply.failure);
        self->setBusy(false, self->m_uploadingIcon, self->m_uploadingBanner);
        co_return;
    }
    notify(tr("Serveur enregistré."));
    // Without the site's record, the page's own values are the saved server.
    MessengerServerSettings record;
    if (reply.value) {
        record = *reply.value;
    } else {
        // The id and the name are those sent with the call, not the field's present text, which
        // may have been edited during the wait.
        record.id = serverId;
        record.name = name;
        record.iconUrl = self->m_iconUrl;
        record.bannerUrl = self->m_bannerUrl;
        record.isPublic = self->m_isPublic;
    }
    // Lowered before the signal, and the signal comes last: a receiver may close the page, so
    // nothing should touch the object after it.
    self->setBusy(false, self->m_uploadingIcon, self->m_uploadingBanner);
    emit self->saved(record);
}

// ---- invitations and roles ------------------------------------------------------------------------

QString MessengerServerSettingsState::inviteServerName() const {
    const QString typed = m_name.trimmed();
    if (!typed.isEmpty())
        return typed;
    const QString recorded = m_server.name.value_or(QString());
    return recorded.isEmpty() ? tr("Serveur") : recorded;
}

void MessengerServerSettingsState::createInvite() {
    if (busy())
        return;
    // Started without waiting and without a busy flag. Passing this object as the owner ties the
    // dialog to the page, so it closes when the page goes away.
    showCreateInviteDialog(this, m_serverId, inviteServerName());
}

void MessengerServerSettingsState::manageRoles() {
    if (busy())
        return;
    AppNavigator::instance().push(
        AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("MessengerMembersPanel")),
        {{QStringLiteral("serverId"), m_serverId},
         {QStringLiteral("myRole"), m_myRole},
         {QStringLiteral("embedded"), false}});
}
