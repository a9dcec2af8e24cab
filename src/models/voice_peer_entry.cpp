/*
 * Gives typed access to a stored JSON object: each accessor looks its key up and converts the
 * value at the call, so nothing is cached and a change to `fields` shows at once. self() writes
 * the same keys the accessors read, which lets local and received entries share one path.
 */
#include "models/voice_peer_entry.h"

#include "utils/json_utils.h"

#include <algorithm>
#include <limits>

VoicePeerEntry VoicePeerEntry::self(qint64 userId, const QString &displayName, const QString &avatarUrl,
                                    bool muted, bool speaking, int audioLevel) {
    // Every key is written, even when false or empty. Equality compares whole objects, so an
    // absent `muted` and a false one differ although both read as false.
    return VoicePeerEntry(QJsonObject{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("display_name"), displayName},
        {QStringLiteral("avatar_url"), avatarUrl},
        {QStringLiteral("muted"), muted},
        {QStringLiteral("speaking"), speaking},
        {QStringLiteral("audio_level"), audioLevel},
        {QStringLiteral("is_self"), true},
    });
}

qint64 VoicePeerEntry::userId() const {
    return Json::intOf(fields.value(QStringLiteral("user_id")));
}

QString VoicePeerEntry::displayName() const {
    return Json::text(fields.value(QStringLiteral("display_name")));
}

QString VoicePeerEntry::avatarUrl() const {
    return Json::text(fields.value(QStringLiteral("avatar_url")));
}

bool VoicePeerEntry::muted() const {
    return Json::isTruthy(fields.value(QStringLiteral("muted")));
}

bool VoicePeerEntry::speaking() const {
    return Json::isTruthy(fields.value(QStringLiteral("speaking")));
}

int VoicePeerEntry::audioLevel() const {
    const qint64 level = Json::intOf(fields.value(QStringLiteral("audio_level")));
    // Clamped to the range of int, not to a volume scale, before narrowing: 3000000000 gives
    // 2147483647 instead of wrapping.
    return static_cast<int>(
        std::clamp<qint64>(level, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool VoicePeerEntry::isSelf() const {
    // Stricter than muted() and speaking(): a 1 here doesn't mark the entry as the member's own.
    return Json::isTrue(fields.value(QStringLiteral("is_self")));
}
