#include "services/wp_api_service.h"

#include "services/site_route_prefixes.h"
#include "utils/app_error.h"
#include "utils/background_work.h"
#include "utils/transfer_limits.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonArray>

namespace {

using SiteRoutePrefix::kMobile;

/// Whether the site has answered on the plugin's profile route during this run.
bool &siteHasProfileRoute() {
    static bool answered = false;
    return answered;
}

} // namespace

QUrl WpApiService::mobileMeUri() {
    return siteUri(kMobile + QStringLiteral("/me"));
}
QUrl WpApiService::mobileProfileUri() {
    return siteUri(kMobile + QStringLiteral("/profile"));
}
QUrl WpApiService::mobilePublicProfileUri(const FormFields &query) {
    return siteUri(kMobile + QStringLiteral("/profile/public"), query);
}
QUrl WpApiService::mobilePublicProfileByIdUri(qint64 userId, const FormFields &query) {
    return siteUri(kMobile + QStringLiteral("/profile/public/") + QString::number(userId), query);
}
QUrl WpApiService::mobileMessageThreadsUri() {
    return siteUri(kMobile + QStringLiteral("/messages/threads"));
}
QUrl WpApiService::mobileMessageConversationUri(qint64 userId) {
    return siteUri(kMobile + QStringLiteral("/messages/conversation"),
                   {{QStringLiteral("with"), QString::number(userId)}});
}
QUrl WpApiService::mobileMessageSendUri() {
    return siteUri(kMobile + QStringLiteral("/messages/send"));
}
QUrl WpApiService::mobileBrandingUri() {
    return siteUri(kMobile + QStringLiteral("/branding"));
}
QUrl WpApiService::mobileAppUpdateUri() {
    return siteUri(kMobile + QStringLiteral("/app-update"));
}

QCoro::Task<QJsonObject> WpApiService::fetchCurrentUser() const {
    const QJsonValue reply = co_await getJson(mobileMeUri());
    const QString failure = QStringLiteral("Format profil invalide.");
    co_return Json::requireObject(Json::requireObject(reply, failure).value(QStringLiteral("user")), failure);
}

QCoro::Task<MemberProfileRecord> WpApiService::fetchMemberProfile() const {
    co_await ensureCookiesLoaded();
    // A site without the plugin's route is read through core WordPress, which answers the member
    // only with a fresh REST nonce of the session: asked beside the plugin's route rather than after
    // its 404, the member is known one round trip sooner there. A site that has the route answered
    // once no longer gets the nonce asked.
    std::optional<QCoro::Task<std::optional<QByteArray>>> nonce;
    int nonceStatus = 0; // the status of a nonce reply that was neither a nonce nor a guest's "0"
    if (hasWpSession() && !siteHasProfileRoute())
        nonce.emplace(restNonce(true, true, &nonceStatus));
    // getJson's request, with a site that lacks the plugin's route read through core WordPress.
    const HttpReply profile = co_await getReply(mobileProfileUri());
    if (profile.status == 404 && restErrorCode(profile) == QLatin1String("rest_no_route")) {
        if (!nonce)
            nonce.emplace(restNonce(true, true, &nonceStatus));
        const std::optional<QByteArray> fresh = co_await std::move(*nonce);
        // No nonce from a site that fails is no word on the session, unlike a guest's "0".
        if (!fresh && nonceStatus != 0 && hasWpSession())
            throw AppError(unavailableText(nonceStatus), AppError::Kind::SiteFailing);
        QCoro::Task<MemberProfileRecord> core = coreMemberProfile(fresh);
        co_return co_await std::move(core);
    }
    siteHasProfileRoute() = true;
    if (profile.status != 200)
        throw replyFailure(profile);
    const QJsonValue reply = decodeReply(profile);
    const QJsonObject object = Json::requireObject(reply, QStringLiteral("Format profil invalide."));
    co_return MemberProfileRecord::fromJson(
        Json::requireObject(object.value(QStringLiteral("profile")), QStringLiteral("Profil introuvable.")));
}

QCoro::Task<MemberProfileRecord> WpApiService::coreMemberProfile(std::optional<QByteArray> nonce) {
    const QString signedOut = QStringLiteral("Vous n’êtes pas connecté.");
    if (!hasWpSession())
        throw AppError(signedOut);
    // WordPress answers "0" for a fresh nonce when the session is gone, which ends it here.
    if (!nonce)
        throw AppError(hasWpSession() ? QStringLiteral("Profil introuvable.") : signedOut);
    HeaderList headers = siteHeaders();
    headers.append({"x-wp-nonce", *nonce});
    HttpRequest request{"GET",
                        siteUri(SiteRoutePrefix::kWp + QStringLiteral("/users/me"),
                                {{QStringLiteral("context"), QStringLiteral("edit")}}),
                        headers,
                        {},
                        HttpRequest::Redirects::SameOrigin};
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await send(std::move(request));
    // Refused with a nonce just given for these cookies: the site does not know the member any more.
    if (reply.status == 401 || reply.status == 403) {
        endSessionEndedBySite();
        throw AppError(signedOut);
    }
    if (reply.status != 200)
        throw replyFailure(reply);
    const QJsonObject user =
        Json::requireObject(decodeReply(reply), QStringLiteral("Format profil invalide."));
    if (jsonInt(user.value(QStringLiteral("id"))) <= 0)
        throw AppError(QStringLiteral("Profil introuvable."));
    co_return profileOfCoreUser(user);
}

MemberProfileRecord WpApiService::profileOfCoreUser(const QJsonObject &user) {
    // The plugin's profile keys, from core's user (its 96 px avatar, its biography).
    QJsonObject profile{
        {QStringLiteral("id"), user.value(QStringLiteral("id"))},
        {QStringLiteral("name"), user.value(QStringLiteral("name"))},
        {QStringLiteral("slug"), user.value(QStringLiteral("slug"))},
        {QStringLiteral("about_description"), user.value(QStringLiteral("description"))},
    };
    for (const char *key : {"username", "email"}) {
        if (user.contains(QLatin1String(key)))
            profile.insert(QLatin1String(key), user.value(QLatin1String(key)));
    }
    const QJsonValue avatars = user.value(QStringLiteral("avatar_urls"));
    if (avatars.isObject()) {
        const QJsonValue avatar = avatars.toObject().value(QStringLiteral("96"));
        if (avatar.isString())
            profile.insert(QStringLiteral("avatar_url"), avatar);
    }
    return MemberProfileRecord::fromJson(profile);
}

QCoro::Task<MemberProfileRecord> WpApiService::updateMemberProfile(FormFields fields) const {
    const int status = co_await postForm(mobileProfileUri(), std::move(fields));
    if (status < 200 || status > 299)
        throw AppError(QStringLiteral("Mise à jour profil impossible (%1).").arg(status));
    // Read back what the site now holds. A handle of its own: the caller's may be gone by now.
    const WpApiService reader;
    co_return co_await reader.fetchMemberProfile();
}

QCoro::Task<PublicProfileRecord> WpApiService::fetchPublicProfile(qint64 userId, QString username) const {
    // A fresh `_ts` on every request keeps page caches in front of the site from serving another visit.
    FormFields query{{QStringLiteral("_ts"), QString::number(QDateTime::currentMSecsSinceEpoch())}};
    const QString login = username.trimmed();
    if (!login.isEmpty())
        query.append({QStringLiteral("username"), login});
    const QUrl uri = userId > 0 ? mobilePublicProfileByIdUri(userId, query) : mobilePublicProfileUri(query);

    const HttpReply reply = co_await getReply(uri);
    if (reply.status != 200)
        throw replyFailure(reply);
    // Read on a worker, as a member's posts can make the reply long; from its text as well, so that
    // the member's handles keep the order the site wrote them in. (The future is named: GCC 12
    // destroys a temporary of a co_await expression twice.)
    const QFuture<PublicProfileRecord> reading = BackgroundWork::run([reply] {
        return PublicProfileRecord::fromReply(
            Json::requireObject(decodeReply(reply), QStringLiteral("Format profil public invalide.")),
            jsonBytes(reply));
    });
    const PublicProfileRecord record = co_await reading;
    if (record.isRefusal())
        throw AppError(record.refusalMessage.value_or(QStringLiteral("Profil indisponible.")));
    const qint64 received = record.profileId();
    if (userId > 0 && received > 0 && received != userId) {
        throw AppError(
            QStringLiteral("Le serveur a renvoyé un autre profil (#%1 au lieu de #%2). Mets à jour le "
                           "thème Zentrovia (fichier profil public) sur le site.")
                .arg(received)
                .arg(userId));
    }
    co_return record;
}

QCoro::Task<QList<DmThreadEntry>> WpApiService::fetchPrivateMessageThreads() const {
    const HttpReply reply = co_await getReply(mobileMessageThreadsUri());
    if (reply.status != 200)
        throw replyFailure(reply);
    // As many threads as the member ever had: read on a worker. (The future is named: GCC 12 destroys
    // a temporary of a co_await expression twice.)
    const QFuture<QList<DmThreadEntry>> reading = BackgroundWork::run([reply] {
        const QString failure = QStringLiteral("Format messagerie invalide.");
        const QJsonValue threads =
            Json::requireObject(decodeReply(reply), failure).value(QStringLiteral("threads"));
        QList<DmThreadEntry> entries;
        for (const QJsonValue &thread : threads.toArray())
            entries.append(DmThreadEntry::fromJson(Json::requireObject(thread, failure)));
        return entries;
    });
    co_return co_await reading;
}

QCoro::Task<PrivateConversation> WpApiService::fetchPrivateConversation(qint64 otherUserId) const {
    const QJsonValue reply = co_await getJson(mobileMessageConversationUri(otherUserId));
    co_return PrivateConversation::fromJson(
        Json::requireObject(reply, QStringLiteral("Format conversation invalide.")));
}

QCoro::Task<SentPrivateMessage> WpApiService::sendPrivateMessage(QString content) const {
    return sendPrivateMessage(std::move(content), PrivateMessageExtras{});
}

QCoro::Task<SentPrivateMessage> WpApiService::sendPrivateMessage(QString content,
                                                                 PrivateMessageExtras extras) const {
    OrderedJsonObject body;
    body.insert(QStringLiteral("content"), content);
    if (extras.recipientId > 0)
        body.insert(QStringLiteral("recipient_id"), extras.recipientId);
    if (const QString login = extras.recipientLogin.trimmed(); !login.isEmpty())
        body.insert(QStringLiteral("recipient_login"), login);
    if (const QString gif = extras.gifUrl.trimmed(); !gif.isEmpty())
        body.insert(QStringLiteral("gif_url"), gif);
    if (const QString image = extras.imageUrl.trimmed(); !image.isEmpty())
        body.insert(QStringLiteral("image_url"), image);
    if (extras.attachmentId > 0)
        body.insert(QStringLiteral("attachment_id"), extras.attachmentId);
    const QJsonObject reply = co_await postJson(mobileMessageSendUri(), std::move(body));
    co_return SentPrivateMessage::fromJson(reply);
}

QCoro::Task<QString> WpApiService::fetchBrandingLogoUrl() const {
    const QJsonValue reply = co_await getJson(mobileBrandingUri());
    if (!reply.isObject())
        co_return QString();
    co_return remapMediaUrl(Json::text(reply.toObject().value(QStringLiteral("logo_url"))));
}

QCoro::Task<QJsonObject> WpApiService::fetchAppUpdateManifest() const {
    const QJsonValue reply = co_await getJson(mobileAppUpdateUri());
    co_return Json::requireObject(reply, QStringLiteral("Format mise à jour invalide."));
}
