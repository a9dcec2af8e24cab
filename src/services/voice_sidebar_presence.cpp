/*
 * Merges two sources of voice occupancy: setChannel() reports the local engine's channel,
 * replaceAll() a whole polled map. Changes to the map are prepared on a copy and go through
 * replace(), which swaps it in and emits. m_ownChannelId decides which list outlasts a poll, and
 * once it is reset the next poll decides for that channel again.
 */
#include "services/voice_sidebar_presence.h"

#include "utils/json_utils.h"

#include <cmath>

namespace {

// A missing key and an explicit null read the same way.
QJsonValue field(const VoicePeerEntry &entry, const QString &key) {
    const QJsonValue value = entry.fields.value(key);
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// Only the fields named here count as shown. A poll that differs in any other field is treated as
// equal, and replaceAll() then keeps the old entries.
bool sameShownState(const VoicePeerEntry &a, const VoicePeerEntry &b) {
    static const QString keys[] = {QStringLiteral("user_id"), QStringLiteral("muted"),
                                   QStringLiteral("speaking"), QStringLiteral("audio_level")};
    for (const QString &key : keys) {
        // QJsonValue compares numbers by value, whether stored as integer or real.
        if (field(a, key) != field(b, key))
            return false;
    }
    const QString name = QStringLiteral("display_name");
    return Json::textOf(field(a, name)) == Json::textOf(field(b, name));
}

/// The entry's `user_id` when it is a number (truncated); anything else is no id.
std::optional<qint64> numericUserId(const VoicePeerEntry &entry) {
    // The number 7.9 gives id 7, while the text "7" gives none.
    const QJsonValue value = entry.fields.value(QStringLiteral("user_id"));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return Json::truncatedInt(number);
}

} // namespace

VoiceSidebarPresence &VoiceSidebarPresence::instance() {
    static VoiceSidebarPresence store;
    return store;
}

void VoiceSidebarPresence::replace(VoiceOccupancy next) {
    // Assigned before the signal, so a slot that reads the store sees the new map.
    m_membersByChannel = std::move(next);
    emit changed();
}

void VoiceSidebarPresence::setChannel(qint64 channelId, const QList<VoicePeerEntry> &members) {
    if (channelId <= 0)
        return;
    // From here the own channel also has a key in the map, because the ways to drop that key reset
    // this id as well.
    m_ownChannelId = channelId;
    QList<VoicePeerEntry> copies;
    copies.reserve(members.size());
    for (const VoicePeerEntry &member : members)
        copies.append(VoicePeerEntry(member.fields));
    VoiceOccupancy next = m_membersByChannel;
    next.insert(channelId, copies);
    replace(std::move(next));
}

void VoiceSidebarPresence::replaceAll(const VoiceOccupancy &occupancy) {
    // With own channel 5 stored as [A, C], a poll of {5: [A], 6: [B]} becomes {5: [A, C], 6: [B]}.
    // Channel 5 is put back even when the poll lacks it.
    VoiceOccupancy next = occupancy;
    // The engine in the member's own room knows better than a poll that may be up to 20 s old.
    if (m_ownChannelId && m_membersByChannel.contains(*m_ownChannelId))
        next.insert(*m_ownChannelId, m_membersByChannel.value(*m_ownChannelId));
    // Compared after the own list is put in, so a poll that differs only there emits nothing.
    if (mapsEqual(m_membersByChannel, next))
        return;
    replace(std::move(next));
}

bool VoiceSidebarPresence::mapsEqual(const VoiceOccupancy &current, const VoiceOccupancy &next) {
    // Two maps sharing the same data are equal without a walk.
    if (current.isSharedWith(next))
        return true;
    if (current.size() != next.size())
        return false;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        // The sizes match, so finding every current key in `next` proves the key sets equal; no
        // reverse pass is needed.
        const auto other = next.constFind(it.key());
        if (other == next.cend())
            return false;
        const QList<VoicePeerEntry> &a = it.value();
        const QList<VoicePeerEntry> &b = other.value();
        if (a.size() != b.size())
            return false;
        // Compared by position: the same members in another order count as a change.
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!sameShownState(a.at(i), b.at(i)))
                return false;
        }
    }
    return true;
}

void VoiceSidebarPresence::removeChannel(qint64 channelId) {
    if (m_ownChannelId == channelId)
        m_ownChannelId.reset();
    if (!m_membersByChannel.contains(channelId))
        return;
    VoiceOccupancy next = m_membersByChannel;
    next.remove(channelId);
    replace(std::move(next));
}

void VoiceSidebarPresence::removeUser(qint64 channelId, qint64 userId) {
    if (m_ownChannelId == channelId)
        m_ownChannelId.reset();
    const QList<VoicePeerEntry> list = membersFor(channelId);
    if (list.isEmpty())
        return;
    QList<VoicePeerEntry> remaining;
    for (const VoicePeerEntry &entry : list) {
        // An entry without a numeric id compares unequal to any userId and is therefore kept.
        if (numericUserId(entry) != userId)
            remaining.append(entry);
    }
    // The key goes too, so the last member leaving does not store an empty list.
    if (remaining.isEmpty()) {
        removeChannel(channelId);
        return;
    }
    VoiceOccupancy next = m_membersByChannel;
    next.insert(channelId, remaining);
    replace(std::move(next));
}

QList<VoicePeerEntry> VoiceSidebarPresence::membersFor(qint64 channelId) const {
    return m_membersByChannel.value(channelId);
}

void VoiceSidebarPresence::clear() {
    if (m_membersByChannel.isEmpty() && !m_ownChannelId)
        return;
    m_ownChannelId.reset();
    replace({});
}
