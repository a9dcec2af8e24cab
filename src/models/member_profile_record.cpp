/*
 * Wraps the profile object and answers each question from it on demand. Wrapping checks nothing,
 * and the readers look their key up in `raw` at every call, so a change to `raw` shows at the next
 * call and fallbacks are decided there. Saving takes a separate path: MemberProfileUpdate holds
 * the form's values and lists them as key and text pairs without touching `raw`. The two
 * directions use different keys, for instance `x` inside `socials` when read but `social_x` when
 * sent.
 */
#include "models/member_profile_record.h"

#include "models/record_json.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>

namespace {

// A profile number: integers as they are, other numbers truncated, anything else none.
qint64 truncatedNumber(const QJsonValue &value) {
    // The type test keeps numeric text out: 12.7 goes on to the conversion, while "12" gives 0.
    return value.isDouble() ? Json::intOf(value) : 0;
}

// QJsonObject::value gives undefined for a missing key, so both tests are needed. An empty text, 0
// and false count as present.
bool present(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

// The order of `keys` is the priority. The first present value ends the search even if trimming
// leaves nothing: with `name` "" and `slug` "neo", the result is "" and the slug is not looked at.
QString firstPresent(const QJsonObject &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (present(value))
            return Json::textOf(value).trimmed();
    }
    return {};
}

} // namespace

MemberProfileRecord MemberProfileRecord::fromJson(const QJsonObject &object) {
    return MemberProfileRecord{object};
}

qint64 MemberProfileRecord::userId() const {
    const QJsonValue id = raw.value(QStringLiteral("id"));
    // A numeric `id` settles the matter, even 0. With `id` "12" as text and `user_id` 7, the
    // answer is 7.
    if (id.isDouble())
        return truncatedNumber(id);
    return truncatedNumber(raw.value(QStringLiteral("user_id")));
}

QString MemberProfileRecord::displayName() const {
    return RecordJson::siteName(firstPresent(raw, {"name", "display_name", "slug", "username"}));
}

QString MemberProfileRecord::shownName() const {
    const QString name = displayName();
    if (!name.isEmpty())
        return name;
    // This catches the case where an empty `name` hid a usable handle: `name` "" with `slug` "neo"
    // shows "neo".
    const QString shortName = handle();
    return shortName.isEmpty() ? QStringLiteral("Membre") : shortName;
}

QString MemberProfileRecord::handle() const {
    return firstPresent(raw, {"slug", "username"});
}

// Reads `name` alone, without displayName()'s fallbacks, so that a handle does not turn up in the
// form as if it were the chosen display name.
QString MemberProfileRecord::name() const {
    return RecordJson::siteName(Json::text(raw.value(QStringLiteral("name"))));
}

QString MemberProfileRecord::avatarUrl() const {
    return SiteOrigin::remapMediaUrl(Json::text(raw.value(QStringLiteral("avatar_url"))));
}

QString MemberProfileRecord::bannerUrl() const {
    return SiteOrigin::remapMediaUrl(Json::text(raw.value(QStringLiteral("banner_url"))));
}

QString MemberProfileRecord::email() const {
    return Json::text(raw.value(QStringLiteral("email")));
}

QString MemberProfileRecord::statText(const QString &key) const {
    // toObject() gives an empty object for anything that is not one, so a missing `stats` ends as
    // a missing count and needs no test of its own.
    const QJsonValue value = raw.value(QStringLiteral("stats")).toObject().value(key);
    return present(value) ? Json::textOf(value) : QStringLiteral("0");
}

qint64 MemberProfileRecord::stat(const QString &key) const {
    return Json::intOf(raw.value(QStringLiteral("stats")).toObject().value(key));
}

qint64 MemberProfileRecord::unreadNotifications() const {
    return Json::intOf(raw.value(QStringLiteral("unread_notifications")));
}

QString MemberProfileRecord::aboutDescription() const {
    return Json::text(raw.value(QStringLiteral("about_description")));
}

QString MemberProfileRecord::social(const QString &network) const {
    return Json::text(raw.value(QStringLiteral("socials")).toObject().value(network));
}

QString MemberProfileRecord::gamingHandle(const QString &platform) const {
    return Json::text(raw.value(QStringLiteral("gaming_handles")).toObject().value(platform));
}

// A value that is not a list gives an empty result. Order and duplicates are kept, and keys
// unknown to consoleKeys() stay in.
QStringList MemberProfileRecord::ownedConsoles() const {
    QStringList keys;
    for (const QJsonValue &key : raw.value(QStringLiteral("owned_consoles")).toArray())
        keys.append(Json::textOf(key));
    return keys;
}

QString MemberProfileRecord::profileVisibility() const {
    const QJsonValue value = raw.value(QStringLiteral("profile_visibility"));
    // Only a missing or null value becomes "private"; an empty text is returned as it is.
    return present(value) ? Json::textOf(value) : QStringLiteral("private");
}

bool MemberProfileRecord::privacyShowSocials() const {
    return Json::isTruthy(raw.value(QStringLiteral("privacy_show_socials")));
}

bool MemberProfileRecord::privacyProfileIndexing() const {
    return Json::isTruthy(raw.value(QStringLiteral("privacy_profile_indexing")));
}

bool MemberProfileRecord::privacyCommunityMentions() const {
    return Json::isTruthy(raw.value(QStringLiteral("privacy_community_mentions")));
}

// Built at the first call and kept until the program ends, so the returned reference stays valid.
const QStringList &MemberProfileUpdate::consoleKeys() {
    static const QStringList keys{QStringLiteral("ps5"),         QStringLiteral("ps4"),
                                  QStringLiteral("xbox_series"), QStringLiteral("xbox_one"),
                                  QStringLiteral("switch"),      QStringLiteral("switch_2"),
                                  QStringLiteral("pc"),          QStringLiteral("steam_deck")};
    return keys;
}

// Every field is listed even when empty, so a cleared text is sent as "" instead of being left
// out. Consoles "ps5" and "pc" become "ps5,pc", and no console gives "".
QList<std::pair<QString, QString>> MemberProfileUpdate::toFormFields() const {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {
        {QStringLiteral("display_name"), displayName.trimmed()},
        {QStringLiteral("email"), email.trimmed()},
        {QStringLiteral("about_description"), aboutDescription.trimmed()},
        {QStringLiteral("profile_visibility"), profileVisibility},
        {QStringLiteral("social_x"), socialX.trimmed()},
        {QStringLiteral("social_instagram"), socialInstagram.trimmed()},
        {QStringLiteral("social_youtube"), socialYoutube.trimmed()},
        {QStringLiteral("social_twitch"), socialTwitch.trimmed()},
        {QStringLiteral("gaming_psn"), gamingPsn.trimmed()},
        {QStringLiteral("gaming_xbox"), gamingXbox.trimmed()},
        {QStringLiteral("gaming_steam"), gamingSteam.trimmed()},
        {QStringLiteral("privacy_show_socials"), flag(privacyShowSocials)},
        {QStringLiteral("privacy_profile_indexing"), flag(privacyProfileIndexing)},
        {QStringLiteral("privacy_community_mentions"), flag(privacyCommunityMentions)},
        {QStringLiteral("owned_consoles"), ownedConsoles.join(QLatin1Char(','))},
    };
}
