/*
 * Turns the parsed reply into a record in one pass, so that later lookups touch stored fields and
 * no JSON. Both factories end in read() and differ only in the key orders they hand it: none for
 * fromJson, orders taken from the raw bytes for fromReply. read() takes the top-level keys, then
 * the profile and its nested maps, then the lists; a missing map becomes an empty object, so the
 * reads below it give defaults without branching. relationFlag and stat then pick a stored field
 * by its key.
 */
#include "models/public_profile_record.h"

#include "utils/json_key_order.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>

namespace {

QString textAt(const QJsonObject &object, const char *key) {
    return Json::text(object.value(QLatin1String(key)));
}

bool flagAt(const QJsonObject &object, const char *key) {
    return Json::isTrue(object.value(QLatin1String(key)));
}

// The entries of `handles`: first the keys of `order` (the site's order), then any other, sorted.
QList<PublicProfileRecord::Handle> handlesOf(const QJsonValue &value, const QStringList &order) {
    // toObject() gives an empty object for an array or any other non-map, so both loops then add
    // nothing.
    const QJsonObject handles = value.toObject();
    QList<PublicProfileRecord::Handle> list;
    list.reserve(handles.size());
    // A key of `order` that the map lacks is skipped, so the order can place handles but not
    // invent one. With order {x, discord} and handles {discord, twitch, x} the list becomes x,
    // discord, then twitch from the second loop.
    for (const QString &key : order) {
        if (handles.contains(key))
            list.append({key, Json::text(handles.value(key))});
    }
    // Equal sizes mean that every handle has been placed; this count relies on `order` naming no
    // key twice.
    if (list.size() == handles.size())
        return list;
    // QJsonObject iterates in key order, which sorts the leftovers; with an empty `order` this
    // loop builds the whole list.
    for (auto it = handles.begin(); it != handles.end(); ++it) {
        if (!order.contains(it.key()))
            list.append({it.key(), Json::text(it.value())});
    }
    return list;
}

// A game without a name is kept with an empty one, so the list has one entry for each map in the
// reply.
QList<PublicProfileRecord::Game> gamesOf(const QJsonValue &list) {
    QList<PublicProfileRecord::Game> games;
    for (const QJsonObject &game : Json::objects(list))
        games.append({textAt(game, "name"), SiteOrigin::remapMediaUrl(textAt(game, "image_url"))});
    return games;
}

PublicProfileRecord read(const QJsonObject &object, const QStringList &socialsOrder,
                         const QStringList &gamingOrder) {
    PublicProfileRecord record;
    const QJsonValue success = object.value(QStringLiteral("success"));
    // The type is tested first: a missing `success`, a 0 or the text "false" is no refusal.
    record.refused = success.isBool() && !success.toBool();
    const QJsonValue message = object.value(QStringLiteral("message"));
    // Missing and null leave the optional unset, while an empty text sets it. message() gives ""
    // for both, but the record's equality tells them apart.
    if (!message.isUndefined() && !message.isNull())
        record.refusalMessage = Json::textOf(message);
    record.selfAtTop = flagAt(object, "is_self");

    const QJsonValue profileValue = object.value(QStringLiteral("profile"));
    // Taken from the raw value because toObject() below gives the same empty object for a missing
    // profile and for an empty one.
    record.hasProfile = profileValue.isObject();
    const QJsonObject profile = profileValue.toObject();
    record.id = Json::intOf(profile.value(QStringLiteral("id")));
    record.name = textAt(profile, "name");
    record.displayName = textAt(profile, "display_name");
    record.username = textAt(profile, "username");
    record.avatarUrl = SiteOrigin::remapMediaUrl(textAt(profile, "avatar_url"));
    record.bannerUrl = SiteOrigin::remapMediaUrl(textAt(profile, "banner_url"));
    record.status = textAt(profile, "status");
    record.about = textAt(profile, "about_description");
    record.profileUrl = textAt(profile, "profile_url");

    const QJsonObject stats = profile.value(QStringLiteral("stats")).toObject();
    // Filled by position: the order must stay that of the Stats fields. All three are integers, so
    // a swap would compile and show wrong figures.
    record.stats = {Json::intOf(stats.value(QStringLiteral("followers"))),
                    Json::intOf(stats.value(QStringLiteral("following"))),
                    Json::intOf(stats.value(QStringLiteral("friends")))};
    const QJsonObject relation = profile.value(QStringLiteral("relation")).toObject();
    // Also by position, with five flags of the same type: a field added to or moved in Relation
    // must be matched here.
    record.relation = {flagAt(relation, "is_self"), flagAt(relation, "is_following"),
                       flagAt(relation, "is_friend"), flagAt(relation, "has_requested_friendship"),
                       flagAt(relation, "can_accept_friend_request")};
    record.socials = handlesOf(profile.value(QStringLiteral("socials")), socialsOrder);
    record.showSocials = flagAt(profile, "privacy_show_socials");
    record.gamingHandles = handlesOf(profile.value(QStringLiteral("gaming_handles")), gamingOrder);

    for (const QJsonObject &post : Json::objects(object.value(QStringLiteral("posts"))))
        record.posts.append(CommunityPostRecord::fromJson(post));
    record.collectionGames = gamesOf(object.value(QStringLiteral("collection_games")));
    record.hypeGames = gamesOf(object.value(QStringLiteral("hype_games")));
    return record;
}

} // namespace

PublicProfileRecord PublicProfileRecord::fromJson(const QJsonObject &object) {
    return read(object, {}, {});
}

// `object` and `text` must come from the same reply. When an order can't be read, the empty list
// makes handlesOf fall back on sorted keys, so no handle is lost.
PublicProfileRecord PublicProfileRecord::fromReply(const QJsonObject &object, const QByteArray &text) {
    // QJsonObject sorts its keys: the handles' order is read from the text itself.
    const QString profile = QStringLiteral("profile");
    return read(object, Json::keysInOrder(text, {profile, QStringLiteral("socials")}).value_or(QStringList()),
                Json::keysInOrder(text, {profile, QStringLiteral("gaming_handles")}).value_or(QStringList()));
}

bool PublicProfileRecord::relationFlag(const QString &key) const {
    if (key == QLatin1String("is_self"))
        return relation.isSelf;
    if (key == QLatin1String("is_following"))
        return relation.isFollowing;
    if (key == QLatin1String("is_friend"))
        return relation.isFriend;
    if (key == QLatin1String("has_requested_friendship"))
        return relation.hasRequestedFriendship;
    // The last known key and an unknown one share this line: a key that doesn't match gives false
    // whatever the flag holds.
    return key == QLatin1String("can_accept_friend_request") && relation.canAcceptFriendRequest;
}

// An unknown key gives 0, which a caller can't tell from a real count of 0.
qint64 PublicProfileRecord::stat(const QString &key) const {
    if (key == QLatin1String("followers"))
        return stats.followers;
    if (key == QLatin1String("following"))
        return stats.following;
    return key == QLatin1String("friends") ? stats.friends : 0;
}
