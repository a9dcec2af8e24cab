/*
 * Implements the community calls of the REST client. Reads fetch JSON through getJson(), insist on
 * an object at the top and turn the entries of one array into records. Writes build a form, await
 * postForm() and pass its status to requireSuccess(), so a write that returns normally had a 2xx
 * answer. The methods keep no state between calls.
 */
#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <QJsonArray>

namespace {

// The paths below are joined on each call rather than at start-up, so they do not depend on the
// order in which static strings of different files are initialised.
const QString &kCommunityPath = SiteRoutePrefix::kCommunity;

QString mobileCommunityFeedPath() {
    return kCommunityPath + QStringLiteral("/feed");
}
QString mobileCommunityNotificationsPath() {
    return kCommunityPath + QStringLiteral("/notifications");
}
QString mobileCommunityPostPath() {
    return kCommunityPath + QStringLiteral("/post");
}
QString mobileCommunitySharePath() {
    return kCommunityPath + QStringLiteral("/share");
}
QString mobileCommunityFollowPath() {
    return kCommunityPath + QStringLiteral("/follow-toggle");
}
QString mobileCommunityFriendRequestPath() {
    return kCommunityPath + QStringLiteral("/friend-request");
}
QString mobileCommunityFriendAcceptPath() {
    return kCommunityPath + QStringLiteral("/friend-accept");
}

// The writes show only the status: the site's reply text is not for the member.
void requireSuccess(int status, const QString &failurePrefix) {
    // The prefix must end with an open bracket, which is closed here: "Partage impossible (" with
    // status 404 gives "Partage impossible (404)."
    if (status < 200 || status > 299)
        throw AppError(failurePrefix + QString::number(status) + QStringLiteral(")."));
}

} // namespace

QCoro::Task<QList<CommunityPostRecord>> WpApiService::fetchCommunityFeed() const {
    const QJsonValue reply = co_await getJson(siteUri(mobileCommunityFeedPath()));
    // Only the outer shape is checked here, so an array or null at the top throws; picking the
    // entries out of `items` is left to Json::objects().
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format feed invalide."));
    QList<CommunityPostRecord> posts;
    for (const QJsonObject &entry : Json::objects(reply.toObject().value(QStringLiteral("items"))))
        posts.append(CommunityPostRecord::fromJson(entry));
    co_return posts;
}

QCoro::Task<QList<CommunityNotificationEntry>> WpApiService::fetchCommunityNotifications() const {
    const QJsonValue reply = co_await getJson(siteUri(mobileCommunityNotificationsPath()));
    if (!reply.isObject())
        throw AppError(QStringLiteral("Format notifications invalide."));
    // Entries keep the order in which Json::objects() yields them; nothing is sorted or merged
    // here.
    QList<CommunityNotificationEntry> entries;
    for (const QJsonObject &entry : Json::objects(reply.toObject().value(QStringLiteral("notifications"))))
        entries.append(CommunityNotificationEntry::fromJson(entry));
    co_return entries;
}

QCoro::Task<> WpApiService::markCommunityNotificationsRead() const {
    // The form is a named local that is moved in, for the GCC 12 reason given at
    // SiteTransport::send; keep it out of the co_await expression. It goes to the same path that
    // the notifications are read from.
    FormFields fields{{QStringLiteral("read_all"), QStringLiteral("1")}};
    const int status = co_await postForm(siteUri(mobileCommunityNotificationsPath()), std::move(fields));
    requireSuccess(status, QStringLiteral("Mise à jour notifications impossible ("));
}

// The parameters are taken by value because a coroutine keeps its own copies across suspension,
// whereas a reference could outlive the caller's string.
QCoro::Task<> WpApiService::createCommunityPost(QString content, QString imageUrl,
                                                CommunityPostOptions options) const {
    // Every field is listed on each call, so an option left blank travels as an empty value
    // instead of being left out. The content goes out exactly as typed, while the options and the
    // image address are trimmed. Visibility is fixed to public.
    FormFields fields{
        {QStringLiteral("content"), content},
        {QStringLiteral("visibility"), QStringLiteral("public")},
        {QStringLiteral("image_url"), imageUrl.trimmed()},
        {QStringLiteral("video_url"), QString()},
        {QStringLiteral("gif_url"), options.gifUrl.trimmed()},
        {QStringLiteral("mood"), options.mood.trimmed()},
        {QStringLiteral("activity"), options.activity.trimmed()},
        {QStringLiteral("ma_free_text"), QString()},
        {QStringLiteral("text_bg"), options.textBg.trimmed()},
        {QStringLiteral("text_color"), QString()},
        {QStringLiteral("life_event"), options.lifeEvent.trimmed()},
        {QStringLiteral("life_event_detail"), options.lifeEventDetail.trimmed()},
        {QStringLiteral("life_event_date"), QString()},
    };
    const int status = co_await postForm(siteUri(mobileCommunityPostPath()), std::move(fields));
    requireSuccess(status, QStringLiteral("Publication impossible ("));
}

QCoro::Task<> WpApiService::shareCommunityArticle(std::optional<qint64> postId,
                                                  std::optional<QString> url) const {
    // Each field is added only when usable: postId 0 with a non-blank url sends just `url`, and
    // two usable values send both. With neither, an empty form is still posted and the answer's
    // status decides.
    FormFields fields;
    if (postId && *postId > 0)
        fields.append({QStringLiteral("post_id"), QString::number(*postId)});
    if (url && !url->trimmed().isEmpty())
        fields.append({QStringLiteral("url"), url->trimmed()});
    const int status = co_await postForm(siteUri(mobileCommunitySharePath()), std::move(fields));
    requireSuccess(status, QStringLiteral("Partage impossible ("));
}

// One call serves both directions, and the resulting state is not returned; a caller that needs it
// must read it elsewhere.
QCoro::Task<> WpApiService::toggleFollow(qint64 targetUserId) const {
    FormFields fields{{QStringLiteral("target_user_id"), QString::number(targetUserId)}};
    const int status = co_await postForm(siteUri(mobileCommunityFollowPath()), std::move(fields));
    requireSuccess(status, QStringLiteral("Action abonnement impossible ("));
}

QCoro::Task<> WpApiService::sendFriendRequest(qint64 targetUserId) const {
    FormFields fields{{QStringLiteral("target_user_id"), QString::number(targetUserId)}};
    const int status = co_await postForm(siteUri(mobileCommunityFriendRequestPath()), std::move(fields));
    // Only the status is judged, so a normal return means the site answered 2xx and says nothing
    // more about the request.
    requireSuccess(status, QStringLiteral("Demande d'ami impossible ("));
}

QCoro::Task<> WpApiService::acceptFriendRequest(qint64 requesterUserId) const {
    // The id is that of the member who asked, under its own field name; the other member actions
    // here send `target_user_id`.
    FormFields fields{{QStringLiteral("requester_user_id"), QString::number(requesterUserId)}};
    const int status = co_await postForm(siteUri(mobileCommunityFriendAcceptPath()), std::move(fields));
    requireSuccess(status, QStringLiteral("Acceptation ami impossible ("));
}
