#pragma once

#include "models/voice_peer_entry.h"
#include "voice/engine/voice_settings.h"
#include "voice/rtc/rtc_stack.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

/// What a heartbeat reports of the local member.
struct VoiceOwnValues {
    bool muted = false;
    bool speaking = false;
    int audioLevel = 0;
};

/// The levels a room shows, 0..1: the local member's and each other member's by id.
struct VoiceLevels {
    double local = 0.0;
    QMap<qint64, double> members;
};

/// What a transport sees of the room it carries and what it tells the room. The room keeps the
/// public state, the member list, the levels and the heartbeat, and talks to the site; a transport
/// reads and changes them only through this.
class VoiceRoomLink {
public:
    // ---- the room as it is
    /// Moves on at every leave: a step begun under an older value has been abandoned and changes
    /// nothing.
    virtual quint64 epoch() const = 0;
    virtual const VoiceSettings &settings() const = 0;
    /// The local member as the join reply named him.
    virtual qint64 ownUserId() const = 0;
    /// The microphone switch as the member set it.
    virtual bool muted() const = 0;
    /// The channel's member limit, the own member included; 0 for none.
    virtual int memberLimit() const = 0;
    /// The periodic work may run now: in the room, and the application in the foreground.
    virtual bool mayTick() const = 0;

    // ---- members and levels
    /// The room's members, the own entry included.
    virtual const QList<VoicePeerEntry> &members() const = 0;
    /// Another member than the local one is in the list.
    virtual bool listsMember(qint64 userId) const = 0;
    /// Replaces the list without notifying.
    virtual void setMembers(QList<VoicePeerEntry> members) = 0;
    /// Makes a site's member list the room's (own entry with `is_self`; with `own`, the values a
    /// heartbeat sent) and merges the members' reported levels into the levels. Notifies nothing.
    virtual void adoptPeers(const QJsonArray &list, const std::optional<VoiceOwnValues> &own) = 0;
    virtual VoiceLevels &levels() = 0;

    // ---- what the transport tells the room
    /// The join reply's members and the own entry become the list and the room counts as joined
    /// (still connecting); publishes.
    virtual void enter(const QJsonObject &voice, const QJsonObject &me) = 0;
    /// The audio is up: the room is no longer connecting and another join may replace this one.
    /// Notifies nothing.
    virtual void audioUp() = 0;
    /// The heartbeat at `period` and the pause in the background start; one heartbeat at once.
    virtual void startTicking(std::chrono::milliseconds period) = 0;
    /// One level sample from the transport's readings; publishes.
    virtual void sampleLevels() = 0;
    /// Copies the list into the sidebar (a channel room) and notifies.
    virtual void publish() = 0;
    /// Tells the room's watchers that its public state changed.
    virtual void notify() = 0;
    /// A failure the member reads while he stays in the room; notifies.
    virtual void showError(const QString &text) = 0;
    /// The transport's connection ended by itself: after the join, the room leaves and says the
    /// connection was lost; a join under way fails on its own.
    virtual void connectionLost() = 0;

    // ---- the site's relay, addressed to the room as it is at the call
    virtual QCoro::Task<> sendSignal(qint64 to, QString type, QJsonObject payload) = 0;
    /// Posts a signal without waiting for it; its failure is ignored.
    virtual void sendSignalDetached(qint64 to, QString type, QJsonObject payload) = 0;
    /// The signals sent to the local member and the room's member list (`signals`, `peers`).
    virtual QCoro::Task<QJsonObject> fetchSignals() = 0;

protected:
    ~VoiceRoomLink() = default;
};

/// What carries a room's audio once the site has let the member in: direct connections that the
/// site signals (`VoiceMeshTransport`) or a LiveKit media server (`VoiceLiveKitTransport`). The
/// transport fills the room's list from what it hears and owns everything it opened.
///
/// A room makes one transport per join and lets it go at its leave (after `close`, from the event
/// loop: the leave may come from one of the transport's own signals). Steps of the transport that
/// resume after the leave find the room's epoch moved on and change nothing.
class VoiceTransport : public QObject {
public:
    explicit VoiceTransport(VoiceRoomLink &room) : m_room(room) {}

    /// Brings the audio up for a join whose reply has been read (`voice`, its `me`); completes once
    /// the transport has called `audioUp` and the periodic work runs. Throws what stops it.
    virtual QCoro::Task<> start(QJsonObject voice, QJsonObject me) = 0;
    /// Closes everything the transport opened, at once and without waiting.
    virtual void close() = 0;
    /// Applies the room's `muted` flag to the microphone. False when the room was left meanwhile, in
    /// which case nothing else may follow.
    virtual QCoro::Task<bool> applyMute() = 0;
    /// A heartbeat reply's member list, with the own values the heartbeat sent: by default the
    /// site's list as it is.
    virtual void takeHeartbeatPeers(const QJsonArray &list, const VoiceOwnValues &own) {
        m_room.adoptPeers(list, own);
        m_room.publish();
    }
    /// The audio received from each other member.
    virtual QMap<qint64, RtcRemoteStream *> remoteStreams() const { return {}; }
    /// The microphone's reading since the last one (0 without a microphone of the transport's own).
    virtual double takeMicrophoneLevel() { return 0.0; }
    /// Each member's reading of the audio received from him since the last one.
    virtual QMap<qint64, double> takeMemberLevels() { return {}; }
    /// The signal poll and the level sample of transports that have them stop.
    virtual void stopTimers() {}
    /// A periodic step of this transport is under way.
    virtual bool ticking() const { return false; }
    virtual bool timersRunning() const { return false; }

protected:
    VoiceRoomLink &m_room;
};
