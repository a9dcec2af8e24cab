// The room side of the voice engine: join and its failure, leave, mute, the heartbeat, the member
// list from the site, the sidebar copy and the pause in the background. The audio goes over the
// transport the join reply calls for (voice_mesh.cpp, voice_livekit.cpp).

#include "voice/engine/voice_room_service.h"

#include "services/app_activity.h"
#include "services/voice_sidebar_presence.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "utils/shared_operation.h"
#include "voice/engine/voice_join_attempt.h"
#include "voice/engine/voice_level_rules.h"
#include "voice/engine/voice_livekit_transport.h"
#include "voice/engine/voice_mesh_transport.h"

#include <QCoroSignal>

VoiceRoomService::VoiceRoomService(WpApiService api, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_settings(VoiceSettings::current()) {
    // A tick that may not run is dropped, not postponed: the timer keeps its period, and
    // `heartbeat` checks `mayTick` again because it is also called directly.
    connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] {
        if (mayTick())
            heartbeat();
    });
}

VoiceRoomService::~VoiceRoomService() {
    // `dispose` does nothing the second time, so an engine disposed by hand and then destroyed
    // leaves its room once.
    dispose();
}

QVariantList VoiceRoomService::peersVariant() const {
    QVariantList list;
    list.reserve(m_peers.size());
    for (const VoicePeerEntry &entry : m_peers)
        list.append(entry.fields.toVariantMap());
    return list;
}

void VoiceRoomService::notify() {
    if (!m_disposed)
        emit changed();
}

// ---- join ------------------------------------------------------------------------------------------

QCoro::Task<> VoiceRoomService::join(qint64 channelId) {
    Room room;
    room.channelId = channelId;
    co_await joinRoom(room);
}

QCoro::Task<> VoiceRoomService::joinDmCall(qint64 callId) {
    Room room;
    room.callId = callId;
    co_await joinRoom(room);
}

// The epoch test rules out an attempt that a leave has ended, and `starting` one whose audio is
// already up. Such an attempt may still sit in `m_join` without turning a new join away.
bool VoiceRoomService::joinInProgress() const {
    return m_join && m_join->epoch == m_epoch && m_join->starting;
}

// Every join passes here. The work runs in `runJoin` while the caller waits on the attempt, so
// that a leave or the deadline can also release the caller while a site request is still pending.
QCoro::Task<> VoiceRoomService::joinRoom(Room room) {
    if (m_disposed || joinInProgress())
        co_return;
    const bool call = room.callId != 0;
    // A call is recognised by its call id alone, a channel by the whole room: channel 5 (5, 0)
    // differs from call 9 (0, 9). Without `m_joined`, the test would not be enough to say that the
    // engine is still in that room.
    if (m_joined && (call ? m_room.callId == room.callId : m_room == room))
        co_return;
    // The silent leave tears the previous room down before its first wait and moves the epoch on,
    // so the attempt starts under the epoch that a later leave will end.
    QCoro::Task<> leaving = leaveRoom(true);
    // Created only after `leaveRoom` has run up to its first wait: if the epoch was 3, it is now
    // 4, and the attempt carries 4. Created earlier, it would count as abandoned from the start.
    auto attempt = std::make_shared<JoinAttempt>(room, call, m_epoch);
    // Stored after the leave as well, since `leaveRoom` empties `m_join` through `abandonJoin`.
    m_join = attempt;
    // The timer is not cancelled when the join ends. The lambda holds the attempt, and
    // `onJoinDeadline` ignores one that is finished or outdated; the context object keeps it from
    // firing on a destroyed engine.
    QTimer::singleShot(m_settings.joinTimeout, this, [this, attempt] { onJoinDeadline(attempt); });
    runJoin(room, attempt, std::move(leaving));
    co_await attempt->wait();
}

QCoro::Task<> VoiceRoomService::runJoin(Room room, std::shared_ptr<JoinAttempt> attempt,
                                        QCoro::Task<> leaving) {
    QPointer<VoiceRoomService> self(this);
    const quint64 epoch = attempt->epoch;
    // `self` must be tested first: the engine may be destroyed during a wait, and its epoch can
    // only be read while it exists.
    auto live = [self, epoch] { return self && self->m_epoch == epoch; };
    // The previous room's leave request ends before the join request goes out, so the site sees
    // the two in that order, even when both name the same room.
    co_await std::move(leaving);
    if (!live()) {
        attempt->finish();
        co_return;
    }
    m_connecting = true;
    m_error.clear();
    // Set before the request is sent, so that the leave after a failure knows which room to tell
    // the site about.
    m_room = room;
    notify();

    // The exception is kept for later because C++ allows no `co_await` inside a catch block, and
    // `failJoin` has to wait.
    std::exception_ptr failure;
    try {
        co_await joinSteps(attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !live()) {
        // Done, or abandoned by a leave (whatever the abandoned steps threw on their way out).
        if (live() && m_join == attempt)
            m_join.reset();
        attempt->finish();
        co_return;
    }
    co_await failJoin(attempt, failure);
}

// Ends in one of three ways: the transport has started, an exception that `runJoin` turns into a
// failed join, or a quiet return when a leave came during the request.
QCoro::Task<> VoiceRoomService::joinSteps(std::shared_ptr<JoinAttempt> attempt) {
    QPointer<VoiceRoomService> self(this);
    const quint64 epoch = attempt->epoch;
    auto live = [self, epoch] { return self && self->m_epoch == epoch; };
    // Copies taken before the wait: if the engine is gone when the reply arrives, the leave can
    // still be sent without touching a member.
    const WpApiService api = m_api;
    const Room room = attempt->room;
    const bool muted = m_muted;
    const QJsonObject reply = co_await joinRoute(api, attempt->address(), muted);
    if (!live()) {
        // The site let the member in after he had left: tell it he is gone.
        Room addressed = room;
        leaveRouteDetached(api, addressed);
        co_return;
    }
    const QJsonValue voiceValue = reply.value(QStringLiteral("voice"));
    if (!voiceValue.isObject())
        throw AppError(attempt->call ? QStringLiteral("Réponse appel vocal invalide.")
                                     : QStringLiteral("Réponse vocal invalide."));
    const QJsonObject voice = voiceValue.toObject();
    const QJsonValue meValue = voice.value(QStringLiteral("me"));
    const QJsonObject me = meValue.toObject();
    // Each join needs an id of its own reply: the id an earlier room left behind does not count.
    qint64 replyUserId = 0;
    if (meValue.isObject()) {
        m_ownUserId = VoicePeerEntry(me).userId();
        m_ownDisplayName = Json::text(me.value(QStringLiteral("display_name")));
        m_muted = Json::isTrue(me.value(QStringLiteral("muted")));
        replyUserId = m_ownUserId;
    }
    // Covers a missing `me` object as well as an id below 1. If an earlier room left `m_ownUserId`
    // at 12 and this reply has no `me`, `replyUserId` is still 0 and the join fails.
    if (replyUserId < 1)
        throw AppError(QStringLiteral("Identifiant utilisateur manquant."));
    const QJsonValue liveKitValue = voice.value(QStringLiteral("livekit"));
    // All three conditions must hold. A call, another provider, or a reply that names LiveKit
    // without its object goes over the mesh.
    const bool liveKit = !attempt->call &&
                         Json::text(voice.value(QStringLiteral("provider"))) == QLatin1String("livekit") &&
                         liveKitValue.isObject();
    // The base is private, so this conversion is possible only inside the class; the transport
    // gets the link and not the engine's type.
    VoiceRoomLink &link = *this;
    VoiceTransport *transport = liveKit ? static_cast<VoiceTransport *>(new VoiceLiveKitTransport(link))
                                        : new VoiceMeshTransport(link);
    transport->setParent(this);
    // Stored before the start is awaited, so that a leave during the start finds the transport and
    // closes it.
    m_transport = transport;
    co_await transport->start(voice, me);
}

// Reached from `runJoin` when a step throws and from `onJoinDeadline`. The leave it starts moves
// the epoch on, so steps still waiting find themselves outdated and do not fail the join a second
// time.
QCoro::Task<> VoiceRoomService::failJoin(std::shared_ptr<JoinAttempt> attempt, std::exception_ptr failure) {
    // The attempt reports this failure itself: the leave below must not complete it as abandoned.
    if (m_join == attempt)
        m_join.reset();
    // Set before the leave, which does not touch `m_error`; the text therefore outlasts the
    // teardown.
    m_error = errorDisplay(failure);
    m_connecting = false;
    m_joined = false;
    // The silent leave clears the room before its first wait: the notification then shows the
    // failure beside an empty list, not the members of a room the member never entered.
    QCoro::Task<> leaving = leaveRoom(true);
    notify();
    co_await std::move(leaving);
    // After the wait only the attempt is used, no member, because the engine may have been
    // destroyed meanwhile. The caller learns of the failure once the leave request has ended.
    attempt->finish(failure);
}

// Relies on the own id, name and muted flag that `joinSteps` took from the reply before it started
// the transport.
void VoiceRoomService::enter(const QJsonObject &voice, const QJsonObject &me) {
    QList<VoicePeerEntry> peers;
    for (const QJsonValue &entry : voice.value(QStringLiteral("peers")).toArray()) {
        if (entry.isObject())
            peers.append(VoicePeerEntry(entry.toObject()));
    }
    peers.append(VoicePeerEntry::self(m_ownUserId, m_ownDisplayName,
                                      Json::text(me.value(QStringLiteral("avatar_url"))), m_muted, false, 0));
    m_peers = peers;
    // Must precede `publish`, which copies the list to the sidebar only when joined.
    m_joined = true;
    publish();
}

// Sends no notification itself; `connecting` has changed without `changed` until the next `notify`
// or `publish`.
void VoiceRoomService::audioUp() {
    m_connecting = false;
    // The join stops turning others away.
    if (m_join && m_join->epoch == m_epoch)
        m_join->starting = false;
}

void VoiceRoomService::showError(const QString &text) {
    m_error = text;
    notify();
}

void VoiceRoomService::connectionLost() {
    // A join under way fails on its own (its step fails or finds the connection ended).
    if (!m_joined || m_connecting)
        return;
    // The leave is not silent, so its closing `changed` is what shows this text, once the site
    // request has ended.
    m_error = errorDisplay(AppError(QStringLiteral("Connexion au salon vocal perdue.")));
    leaveRoom(false);
}

// An attempt begun under epoch 4 is ignored once a leave has made it 5, so an old deadline cannot
// end a newer room.
void VoiceRoomService::onJoinDeadline(const std::shared_ptr<JoinAttempt> &attempt) {
    if (attempt->isFinished() || attempt->epoch != m_epoch)
        return;
    const std::exception_ptr failure = std::make_exception_ptr(
        AppError(QStringLiteral("Connexion au salon vocal impossible (délai dépassé).")));
    failJoin(attempt, failure);
}

void VoiceRoomService::abandonJoin() {
    // `m_join` is emptied before the attempt is completed, so a second leave finds nothing left to
    // abandon.
    if (std::shared_ptr<JoinAttempt> attempt = std::exchange(m_join, nullptr))
        attempt->finishLater();
}

// ---- leave -----------------------------------------------------------------------------------------

QCoro::Task<> VoiceRoomService::leave(bool silent) {
    co_await leaveRoom(silent);
}

void VoiceRoomService::dispose() {
    if (m_disposed)
        return;
    // Set before the leave so that nothing in it can emit `changed`; it also makes `joinRoom`
    // refuse any later join.
    m_disposed = true;
    // Everything is torn down before the leave's first wait; its site request ends on its own.
    leaveRoom(true);
}

QCoro::Task<> VoiceRoomService::leaveRoom(bool silent) {
    // Comes first: whatever resumes during or after the teardown compares its epoch and finds
    // itself outdated.
    ++m_epoch;
    abandonJoin();
    QObject::disconnect(m_activityConnection);
    // Must come before `closeTransport`, because it reaches the transport's timers through
    // `m_transport`.
    stopTimers();
    m_paused = false;
    closeTransport();
    m_levels = VoiceLevels();

    // Copied before the reset below; the part after the wait works from these locals and touches
    // the engine only through `self`.
    const Room room = m_room;
    const qint64 ownUserId = m_ownUserId;
    const WpApiService api = m_api;
    m_room = Room();
    m_joined = false;
    m_connecting = false;
    m_peers.clear();

    QPointer<VoiceRoomService> self(this);
    // With no room set, `leaveRoute` returns without a request, so a leave from no room costs the
    // site nothing.
    co_await leaveRoute(api, room);
    // The own entry leaves the sidebar, unless this engine is back in that channel meanwhile.
    const bool back = self && (self->m_joined || self->m_connecting) && self->m_room == room;
    if (room.isChannel() && !back) {
        // Without a known own id there is no single entry to take out, so the channel's whole
        // sidebar list goes.
        if (ownUserId >= 1)
            VoiceSidebarPresence::instance().removeUser(room.channelId, ownUserId);
        else
            VoiceSidebarPresence::instance().removeChannel(room.channelId);
    }
    if (!silent && self)
        self->notify();
}

void VoiceRoomService::closeTransport() {
    // The member is cleared before `close`, so code that runs during the closing finds no
    // transport and cannot close it twice.
    VoiceTransport *transport = std::exchange(m_transport, nullptr);
    if (!transport)
        return;
    transport->close();
    // The leave may come from one of the transport's own signals.
    transport->deleteLater();
}

void VoiceRoomService::startTicking(std::chrono::milliseconds period) {
    m_heartbeatTimer.start(period);
    // The connection is kept so that `leaveRoom` can cut it; otherwise each room joined would add
    // one more handler.
    m_activityConnection = connect(&AppActivity::instance(), &AppActivity::foregroundChanged, this,
                                   &VoiceRoomService::onAppActivityChanged);
    // The first heartbeat goes out now instead of after a full period.
    heartbeat();
}

void VoiceRoomService::stopTimers() {
    m_heartbeatTimer.stop();
    // A heartbeat outdated by the leave returns without clearing this flag, so it is cleared here;
    // left set, it would block every heartbeat of the next room.
    m_heartbeatRunning = false;
    if (m_transport)
        m_transport->stopTimers();
}

// ---- microphone and levels ------------------------------------------------------------------------

QCoro::Task<> VoiceRoomService::setMuted(bool muted) {
    m_muted = muted;
    // The level drops at once, without waiting for the next sample.
    if (muted)
        m_levels.local = 0.0;
    // When the transport answers false, the method stops here: no notification and no message to
    // the site. Without a transport this step is skipped.
    if (m_transport && !co_await m_transport->applyMute())
        co_return;
    notify();
    if (!m_joined || !m_room.isSet())
        co_return;
    // Only `muted` is filled in; speaking and level keep their defaults instead of the last
    // measured values.
    OwnValues own;
    own.muted = muted;
    const Room room = m_room;
    const WpApiService api = m_api;
    try {
        co_await heartbeatRoute(api, room, own);
    } catch (const std::exception &) {
        // The next heartbeat tells the site again.
    }
}

double VoiceRoomService::audioLevelFor(qint64 userId) const {
    if (userId == m_ownUserId)
        return m_levels.local;
    return m_levels.members.value(userId, 0.0);
}

QMap<qint64, RtcRemoteStream *> VoiceRoomService::remoteStreams() const {
    return m_transport ? m_transport->remoteStreams() : QMap<qint64, RtcRemoteStream *>();
}

VoiceRoomService::OwnValues VoiceRoomService::ownValues() const {
    OwnValues own;
    own.muted = m_muted;
    // Speaking is derived from the muted flag and the level together, on each call, and is not
    // stored.
    own.speaking = VoiceLevelRules::speaking(m_muted, m_levels.local);
    own.audioLevel = VoiceLevelRules::percent(m_levels.local);
    return own;
}

// ---- heartbeat and member list ---------------------------------------------------------------------

bool VoiceRoomService::mayTick() const {
    return m_joined && !m_paused && m_room.isSet() && AppActivity::instance().foreground();
}

QCoro::Task<> VoiceRoomService::heartbeat() {
    if (!mayTick() || m_heartbeatRunning)
        co_return;
    // Set before the wait and cleared after it, so a slow reply makes later ticks skip instead of
    // piling up requests.
    m_heartbeatRunning = true;
    QPointer<VoiceRoomService> self(this);
    const quint64 epoch = m_epoch;
    auto live = [self, epoch] { return self && self->m_epoch == epoch; };
    // The values sent are kept, so that the reply is merged with what the site was told and not
    // with a newer state.
    const OwnValues own = ownValues();
    const Room room = m_room;
    const WpApiService api = m_api;
    std::optional<QJsonObject> reply;
    try {
        reply = co_await heartbeatRoute(api, room, own);
    } catch (const std::exception &) {
        // The previous state stays.
    }
    // An outdated heartbeat must leave `m_heartbeatRunning` alone: by now the flag may belong to
    // the next room's heartbeat.
    if (!live())
        co_return;
    m_heartbeatRunning = false;
    if (!reply)
        co_return;
    const QJsonValue peers = reply->value(QStringLiteral("peers"));
    // A reply without a `peers` array keeps the current members; an empty array is a real list and
    // replaces them.
    if (!peers.isArray())
        co_return;
    if (m_transport) {
        // With a transport, the list goes through it, so that it can act on the members; the
        // engine adopts the list itself only when there is none.
        m_transport->takeHeartbeatPeers(peers.toArray(), own);
        co_return;
    }
    adoptPeers(peers.toArray(), own);
    publish();
}

QCoro::Task<> VoiceRoomService::pollSignals() {
    // Only the mesh polls: the media server brings its members itself.
    if (auto *mesh = dynamic_cast<VoiceMeshTransport *>(m_transport.data()))
        co_await mesh->pollSignals();
}

VoicePeerEntry VoiceRoomService::ownEntry(const OwnValues &own) const {
    return VoicePeerEntry(QJsonObject{
        {QStringLiteral("user_id"), m_ownUserId},
        {QStringLiteral("display_name"), m_ownDisplayName},
        {QStringLiteral("muted"), own.muted},
        {QStringLiteral("speaking"), own.speaking},
        {QStringLiteral("audio_level"), own.audioLevel},
        {QStringLiteral("is_self"), true},
    });
}

// Replaces the whole list: members the site no longer names disappear, and the own entry is kept
// or added. It notifies nobody; the caller publishes afterwards.
void VoiceRoomService::adoptPeers(const QJsonArray &list, const std::optional<OwnValues> &own) {
    QList<VoicePeerEntry> adopted;
    adopted.reserve(list.size() + 1);
    bool hasOwn = false;
    for (const QJsonValue &value : list) {
        if (!value.isObject())
            continue;
        QJsonObject fields = value.toObject();
        const qint64 userId = VoicePeerEntry(fields).userId();
        if (userId == m_ownUserId) {
            fields.insert(QStringLiteral("is_self"), true);
            // The values just sent replace the site's copy of them. Without `own`, the site's
            // values stand.
            if (own) {
                fields.insert(QStringLiteral("muted"), own->muted);
                fields.insert(QStringLiteral("speaking"), own->speaking);
                fields.insert(QStringLiteral("audio_level"), own->audioLevel);
            }
            hasOwn = true;
            adopted.append(VoicePeerEntry(fields));
            continue;
        }
        if (userId >= 1) {
            const QJsonValue reported = fields.value(QStringLiteral("audio_level"));
            // The site counts levels in hundredths, the engine from 0 to 1: a reported 35 becomes
            // 0.35. A value that is not a JSON number goes through `Json::intOf`.
            const double level =
                (reported.isDouble() ? reported.toDouble() : double(Json::intOf(reported))) / 100.0;
            const double stored = m_levels.members.value(userId, 0.0);
            // The site's level may raise a stored one but lowers it only when that is below 0.02.
            // Stored 0.40 and reported 0.10 keeps 0.40; stored 0.01 and reported 0 becomes 0.
            if (level > stored || stored < 0.02)
                m_levels.members.insert(userId, level);
        }
        adopted.append(VoicePeerEntry(fields));
    }
    // If the site lists 7 and 9 and the own id is 12, a third entry is built from the current
    // values; the extra place reserved above is for it.
    if (!hasOwn && m_ownUserId >= 1)
        adopted.append(ownEntry(ownValues()));
    m_peers = adopted;
}

bool VoiceRoomService::listsMember(qint64 userId) const {
    // The own id is refused even though the list holds it, so the answer is about other members
    // only.
    if (userId < 1 || userId == m_ownUserId)
        return false;
    return std::any_of(m_peers.cbegin(), m_peers.cend(),
                       [userId](const VoicePeerEntry &entry) { return entry.userId() == userId; });
}

void VoiceRoomService::publishSidebarPresence() {
    if (m_joined && m_room.isChannel())
        VoiceSidebarPresence::instance().setChannel(m_room.channelId, m_peers);
}

void VoiceRoomService::publish() {
    // The sidebar is updated first, so a listener to `changed` already finds it in step with the
    // list.
    publishSidebarPresence();
    notify();
}

void VoiceRoomService::onAppActivityChanged(bool foreground) {
    if (!m_joined)
        return;
    // Must be set before the heartbeat below, which `mayTick` would refuse while paused. Coming
    // back to the foreground thus refreshes the room without waiting for the timer.
    m_paused = !foreground;
    if (foreground)
        heartbeat();
}

// ---- site routes -----------------------------------------------------------------------------------

WpApiService::VoiceRoomAddress VoiceRoomService::Room::address() const {
    // The call id wins when both are set: (5, 9) addresses call 9.
    return isCall() ? WpApiService::VoiceRoomAddress::call(callId)
                    : WpApiService::VoiceRoomAddress::channel(channelId);
}

// The route helpers are static and take their arguments by value: a coroutine keeps such copies in
// its own frame, so a request can outlive the engine that began it.
QCoro::Task<QJsonObject> VoiceRoomService::joinRoute(WpApiService api, WpApiService::VoiceRoomAddress room,
                                                     bool muted) {
    co_return co_await api.joinVoice(room, muted);
}

QCoro::Task<> VoiceRoomService::leaveRoute(WpApiService api, Room room) {
    if (!room.isSet())
        co_return;
    try {
        co_await api.leaveVoice(room.address());
    } catch (const std::exception &) {
        // A leave never fails: the site drops members whose heartbeat stopped.
    }
}

void VoiceRoomService::leaveRouteDetached(WpApiService api, Room room) {
    leaveRoute(std::move(api), room);
}

QCoro::Task<QJsonObject> VoiceRoomService::heartbeatRoute(WpApiService api, Room room, OwnValues own) {
    if (!room.isSet())
        co_return QJsonObject();
    WpApiService::VoiceHeartbeat state;
    state.muted = own.muted;
    state.speaking = own.speaking;
    state.audioLevel = own.audioLevel;
    co_return co_await api.heartbeatVoice(room.address(), state);
}

// Unlike `leaveRoute`, it lets a failed request reach the caller, who decides what a lost signal
// means.
QCoro::Task<> VoiceRoomService::signalRoute(WpApiService api, Room room, qint64 to, QString type,
                                            QJsonObject payload) {
    if (room.isSet())
        co_await api.sendVoiceSignal(room.address(), to, type, payload);
}

QCoro::Task<QJsonObject> VoiceRoomService::pollRoute(WpApiService api, Room room) {
    if (room.isSet())
        co_return co_await api.pollVoiceSignals(room.address());
    // Has the shape of a reply with nothing in it, so the caller needs no special case for an
    // engine in no room.
    co_return QJsonObject{{QStringLiteral("signals"), QJsonArray()}, {QStringLiteral("peers"), QJsonArray()}};
}

QCoro::Task<> VoiceRoomService::sendSignal(qint64 to, QString type, QJsonObject payload) {
    // Room and api are copied at the call, so a signal under way keeps its room even if the engine
    // leaves before it is sent.
    return signalRoute(m_api, m_room, to, std::move(type), std::move(payload));
}

void VoiceRoomService::sendSignalDetached(qint64 to, QString type, QJsonObject payload) {
    // The lambda captures nothing on purpose: the closure dies at the end of this statement while
    // the coroutine runs on, and only parameters are copied into the coroutine's frame.
    [](WpApiService api, Room room, qint64 to, QString type, QJsonObject payload) -> QCoro::Task<> {
        try {
            co_await signalRoute(api, room, to, type, payload);
        } catch (const std::exception &) {
            // A lost candidate is one of several; the connection does without it.
        }
    }(m_api, m_room, to, std::move(type), std::move(payload));
}

QCoro::Task<QJsonObject> VoiceRoomService::fetchSignals() {
    return pollRoute(m_api, m_room);
}
