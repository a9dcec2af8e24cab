/*
 * Reads a private-message thread into plain fields in one pass, with a fallback for each key.
 * shownName then chooses among the names stored there, so it needs no access to the JSON.
 */
#include "models/dm_thread_entry.h"

#include "models/record_json.h"
#include "utils/json_utils.h"

namespace {
// The thread list counts only numbers here: an id or a count sent as text is missing.
qint64 truncatedNumber(const QJsonValue &value) {
    // The type is tested first because intOf also reads numeric text: 12.7 gives 12, but "12"
    // gives 0.
    return value.isDouble() ? Json::intOf(value) : 0;
}
} // namespace

DmThreadEntry DmThreadEntry::fromJson(const QJsonObject &object) {
    DmThreadEntry entry;
    entry.otherUserId = truncatedNumber(object.value(QStringLiteral("other_user_id")));
    entry.otherDisplayName =
        RecordJson::siteName(Json::text(object.value(QStringLiteral("other_display_name"))));
    entry.otherLogin = Json::text(object.value(QStringLiteral("other_login")));
    entry.unreadCount = truncatedNumber(object.value(QStringLiteral("unread_count")));
    entry.lastPreview = Json::text(object.value(QStringLiteral("last_preview")));
    entry.lastDateGmt = Json::text(object.value(QStringLiteral("last_date_gmt")));
    entry.avatarUrl = Json::text(object.value(QStringLiteral("avatar_url")));
    entry.isOnline = Json::isTrue(object.value(QStringLiteral("is_online")));
    return entry;
}

QString DmThreadEntry::shownName() const {
    if (!otherDisplayName.isEmpty())
        return otherDisplayName;
    // The login is stored without trimming, so it is trimmed here; one made only of spaces ends as
    // "Membre".
    const QString login = otherLogin.trimmed();
    return login.isEmpty() ? QStringLiteral("Membre") : login;
}
