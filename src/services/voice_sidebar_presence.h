#pragma once

#include "models/voice_peer_entry.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <optional>

/// Who sits in which voice channel: a map from channel id to the members of that channel, in order.
using VoiceOccupancy = QMap<qint64, QList<VoicePeerEntry>>;

/// The process-wide store of voice-channel occupancy that the hub's channel sidebar shows. The hub's
/// poll replaces the whole content; the local voice engine reports its own channel, which then wins
/// over the poll. The map is never changed in place: every change builds a new one, replaces the old
/// and then emits `changed`, so a reader holding a copy keeps a consistent old view.
class VoiceSidebarPresence : public QObject {
    Q_OBJECT
public:
    /// The one store, made on first use.
    static VoiceSidebarPresence &instance();

    /// The occupancy of every voice channel the store knows.
    VoiceOccupancy membersByChannel() const { return m_membersByChannel; }
    /// The voice channel the local voice engine last reported, if any.
    std::optional<qint64> ownChannelId() const { return m_ownChannelId; }

    /// The local engine's member list of its channel; notifies every time (ids below 1 are ignored).
    void setChannel(qint64 channelId, const QList<VoicePeerEntry> &members);
    /// The poll's answer for the open server; the own channel keeps the engine's list. Notifies only
    /// when something shown changed.
    void replaceAll(const VoiceOccupancy &occupancy);
    /// Forgets a channel; notifies only when it was there.
    void removeChannel(qint64 channelId);
    /// Takes a member out of a channel (the channel goes when nobody is left).
    void removeUser(qint64 channelId, qint64 userId);
    /// The members of a channel, or an empty list.
    QList<VoicePeerEntry> membersFor(qint64 channelId) const;
    /// Empties the store and forgets the own channel; notifies only when something was stored.
    void clear();

signals:
    /// Emitted after every change of `membersByChannel` or of the own channel that the rules report.
    void changed();

private:
    VoiceSidebarPresence() = default;
    static bool mapsEqual(const VoiceOccupancy &current, const VoiceOccupancy &next);
    void replace(VoiceOccupancy next);

    VoiceOccupancy m_membersByChannel;
    std::optional<qint64> m_ownChannelId;
};
