#pragma once

#include "models/voice_peer_entry.h"
#include "services/wp_api_service.h"
#include "voice/engine/voice_settings.h"
#include "voice/engine/voice_transport.h"
#include "voice/rtc/rtc_stack.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <memory>
#include <optional>

/// Puts the local member into one voice room at a time: the room of a voice channel (`join`) or of a
/// one-to-one call (`joinDmCall`). The audio goes over one direct connection to each other member,
/// whose offers, answers and candidates the site relays; the site also keeps the room's member list,
/// which every poll and heartbeat brings back and which the connections follow. A channel whose join
/// reply names a LiveKit room goes through that media server instead: the room's participants and
/// speakers then join the site's list.
///
/// Each voice-channel pane and each call owns one engine. Its public state changes only through the
/// engine, and every change is followed by `changed` (a silent leave excepted). In a channel room the
/// member list is copied into `VoiceSidebarPresence` after every change; call rooms never are. The
/// periodic work (heartbeat, signal poll, level sample) does nothing while the application is in the
/// background.
///
/// A leave or `dispose` abandons whatever is still under way: a join, a heartbeat or a poll that
/// resumes afterwards changes nothing, closes what it opened and, when the site had already let the
/// member in, tells the site he left. Destroying the engine disposes it.
///
/// The transport of a room reaches it through `VoiceRoomLink` only.
class VoiceRoomService : public QObject, private VoiceRoomLink {
    Q_OBJECT
    /// The engine is in a room (set as soon as a transport starts, before it has connected).
    Q_PROPERTY(bool joined READ joined NOTIFY changed)
    /// A join is under way.
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    /// The text of the last failed join, as the member reads it; "" for none. A join clears it, a
    /// leave keeps it.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    /// The room's members as `VoicePeerEntry` objects, the own entry (`is_self`) included.
    Q_PROPERTY(QVariantList peers READ peersVariant NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    /// The local member as the join reply named him; kept after a leave.
    Q_PROPERTY(qint64 ownUserId READ ownUserId NOTIFY changed)
    Q_PROPERTY(QString ownDisplayName READ ownDisplayName NOTIFY changed)
    /// The joined channel, 0 in a call room and when in no room.
    Q_PROPERTY(qint64 channelId READ channelId NOTIFY changed)
    /// The joined call, 0 in a channel room and when in no room.
    Q_PROPERTY(qint64 dmCallId READ dmCallId NOTIFY changed)

public:
    /// An engine in no room, with the periods of `VoiceSettings::current()`.
    explicit VoiceRoomService(WpApiService api = WpApiService(), QObject *parent = nullptr);
    /// Disposes the engine (a silent leave whose site request outlives it).
    ~VoiceRoomService() override;

    bool joined() const { return m_joined; }
    bool connecting() const { return m_connecting; }
    QString error() const { return m_error; }
    QList<VoicePeerEntry> peers() const { return m_peers; }
    QVariantList peersVariant() const;
    bool muted() const override { return m_muted; }
    qint64 ownUserId() const override { return m_ownUserId; }
    QString ownDisplayName() const { return m_ownDisplayName; }
    qint64 channelId() const { return m_room.channelId; }
    qint64 dmCallId() const { return m_room.callId; }

    /// Joins a channel's voice room; completes when the transport is up. Does nothing while a join is
    /// under way, or when the engine is already in that channel's room. A failure is kept in `error`,
    /// the engine leaves silently (the site is told) and the failure is rethrown. A join that a leave
    /// or `dispose` abandons completes without effect.
    QCoro::Task<> join(qint64 channelId);
    /// Joins a one-to-one call's voice room, always over direct connections; as `join`.
    QCoro::Task<> joinDmCall(qint64 callId);
    /// Leaves whatever room the engine is in and returns to no room (`error`, `muted` and the own id
    /// and name stay). Never fails. Emits `changed` once at its end unless `silent`.
    QCoro::Task<> leave(bool silent = false);
    /// Switches the microphone off or on in the current room and tells the site at once (a heartbeat
    /// with level 0, not speaking). Before a join it only sets the flag that the join sends.
    QCoro::Task<> setMuted(bool muted);
    /// The member's level 0..1: the microphone's for the own id, else the last known level, else 0.
    double audioLevelFor(qint64 userId) const;
    /// The audio received from each other member, by member id (a copy; the streams belong to their
    /// connections and play by themselves).
    QMap<qint64, RtcRemoteStream *> remoteStreams() const;
    /// The channel's member limit (0 for none), the own member included: a mesh room connects to at
    /// most one member fewer, and to `VoiceSettings::maxMeshPeers` without a limit. Members past that
    /// are not connected, and `error` says so once a room.
    void setMemberLimit(int userLimit) { m_memberLimit = userLimit; }
    int memberLimit() const override { return m_memberLimit; }
    /// Starts a silent leave and stops notifying for good. The engine may be destroyed right after.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    /// After every change of the public state.
    void changed();

private:
    friend struct VoiceRoomServiceTesting;

    /// The room a step addresses: a call id above 0 selects the call's routes, else a channel id
    /// above 0 the channel's; neither addresses nothing.
    struct Room {
        qint64 channelId = 0;
        qint64 callId = 0;
        bool isCall() const { return callId > 0; }
        bool isChannel() const { return callId <= 0 && channelId > 0; }
        bool isSet() const { return isCall() || isChannel(); }
        bool operator==(const Room &) const = default;
        /// The site's address of a room that `isSet`.
        WpApiService::VoiceRoomAddress address() const;
    };
    struct JoinAttempt;
    using OwnValues = VoiceOwnValues;

    QCoro::Task<> joinRoom(Room room);
    QCoro::Task<> runJoin(Room room, std::shared_ptr<JoinAttempt> attempt, QCoro::Task<> leaving);
    /// The join request, its reply's checks and the transport's start.
    QCoro::Task<> joinSteps(std::shared_ptr<JoinAttempt> attempt);
    /// The one place a live join fails: `error`, flags, notification, silent leave, the caller told.
    QCoro::Task<> failJoin(std::shared_ptr<JoinAttempt> attempt, std::exception_ptr failure);
    void onJoinDeadline(const std::shared_ptr<JoinAttempt> &attempt);
    bool joinInProgress() const;
    /// Starts a leave: everything is torn down and the state is back to no room before the first
    /// wait; the rest tells the site and the sidebar.
    QCoro::Task<> leaveRoom(bool silent);
    /// Forgets the join attempt under way, which then completes without effect.
    void abandonJoin();
    /// Closes the transport and lets it go from the event loop.
    void closeTransport();
    void stopTimers();
    OwnValues ownValues() const;
    QCoro::Task<> heartbeat();
    QCoro::Task<> pollSignals();
    VoicePeerEntry ownEntry(const OwnValues &own) const;
    void publishSidebarPresence();
    void onAppActivityChanged(bool foreground);

    // ---- what the transport sees of the room (VoiceRoomLink)
    quint64 epoch() const override { return m_epoch; }
    const VoiceSettings &settings() const override { return m_settings; }
    bool mayTick() const override;
    const QList<VoicePeerEntry> &members() const override { return m_peers; }
    bool listsMember(qint64 userId) const override;
    void setMembers(QList<VoicePeerEntry> members) override { m_peers = std::move(members); }
    void adoptPeers(const QJsonArray &list, const std::optional<OwnValues> &own) override;
    VoiceLevels &levels() override { return m_levels; }
    void enter(const QJsonObject &voice, const QJsonObject &me) override;
    void audioUp() override;
    void startTicking(std::chrono::milliseconds period) override;
    /// The microphone's reading, each member's reading of his own audio, then every entry's
    /// `speaking` and `audio_level` (voice_levels.cpp).
    void sampleLevels() override;
    void publish() override;
    void notify() override;
    void showError(const QString &text) override;
    void connectionLost() override;
    QCoro::Task<> sendSignal(qint64 to, QString type, QJsonObject payload) override;
    void sendSignalDetached(qint64 to, QString type, QJsonObject payload) override;
    QCoro::Task<QJsonObject> fetchSignals() override;

    // ---- site routes by room
    static QCoro::Task<QJsonObject> joinRoute(WpApiService api, WpApiService::VoiceRoomAddress room,
                                              bool muted);
    /// Tells the site the member left the room; never fails.
    static QCoro::Task<> leaveRoute(WpApiService api, Room room);
    static void leaveRouteDetached(WpApiService api, Room room);
    static QCoro::Task<QJsonObject> heartbeatRoute(WpApiService api, Room room, OwnValues own);
    static QCoro::Task<> signalRoute(WpApiService api, Room room, qint64 to, QString type,
                                     QJsonObject payload);
    static QCoro::Task<QJsonObject> pollRoute(WpApiService api, Room room);

    WpApiService m_api;
    const VoiceSettings m_settings;

    // Public state.
    bool m_joined = false;
    bool m_connecting = false;
    QString m_error;
    QList<VoicePeerEntry> m_peers;
    bool m_muted = false;
    qint64 m_ownUserId = 0;
    QString m_ownDisplayName;
    Room m_room;

    // Bumped by every leave and by dispose: work begun under an older value has been abandoned.
    quint64 m_epoch = 0;
    std::shared_ptr<JoinAttempt> m_join;
    bool m_disposed = false;
    bool m_paused = false;
    QMetaObject::Connection m_activityConnection;
    QTimer m_heartbeatTimer;
    // A heartbeat is skipped while the previous one still runs.
    bool m_heartbeatRunning = false;

    VoiceLevels m_levels;
    int m_memberLimit = 0;

    /// What carries the audio of the current room; none when in no room. A child of the engine.
    QPointer<VoiceTransport> m_transport;
};
