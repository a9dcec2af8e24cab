// The mesh transport of the voice engine: one direct connection to each other member, offers,
// answers and candidates relayed by the site, the signal poll and the crossing-offer rules.

#include "utils/json_utils.h"
#include "voice/engine/voice_mesh_transport.h"
#include "voice/rtc/rtc_sdp.h"

#include <QSet>

namespace {

// Offers and answers travel in this one shape, which onOffer and onAnswer read back.
QJsonObject descriptionPayload(const RtcSessionDescription &description) {
    return QJsonObject{{QStringLiteral("sdp"), description.sdp}, {QStringLiteral("type"), description.type}};
}

/// A payload text that may be missing: its text form, else the fallback.
QString textOr(const QJsonObject &payload, const QString &key, const QString &fallback) {
    // Only a missing or null value takes the fallback; an empty string is kept as it is.
    const QJsonValue value = payload.value(key);
    return value.isUndefined() || value.isNull() ? fallback : Json::text(value);
}

} // namespace

// The timers are only wired here and are started at the end of start(). Each tick asks mayTick()
// first, so a running timer alone does not cause work.
VoiceMeshTransport::VoiceMeshTransport(VoiceRoomLink &room) : VoiceTransport(room) {
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_room.mayTick())
            pollSignals();
    });
    connect(&m_levelTimer, &QTimer::timeout, this, [this] {
        if (m_room.mayTick())
            m_room.sampleLevels();
    });
}

// Taken down from the users to what they use: timers first so that nothing ticks in between, then
// the connections that carry the microphone track, then the microphone and the stack.
void VoiceMeshTransport::close() {
    stopTimers();
    closeAllPeers();
    m_pendingIce.clear();
    m_roomFullNoticed = false;
    if (m_localStream) {
        m_localStream->stop();
        m_localStream.release()->deleteLater();
    }
    m_stack.reset();
}

// The running flag must be cleared here, because a poll overtaken by a leave returns without
// touching it, and the next room would then never poll. The count restarts too, which fits only
// because close() also drops the connections stamped with it.
void VoiceMeshTransport::stopTimers() {
    m_pollTimer.stop();
    m_levelTimer.stop();
    m_pollRunning = false;
    m_polls = 0;
}

QMap<qint64, RtcRemoteStream *> VoiceMeshTransport::remoteStreams() const {
    QMap<qint64, RtcRemoteStream *> streams;
    for (const auto &[memberId, peer] : m_peerConnections) {
        if (peer.stream)
            streams.insert(memberId, peer.stream);
    }
    return streams;
}

double VoiceMeshTransport::takeMicrophoneLevel() {
    return m_localStream ? m_localStream->takeLevel() : 0.0;
}

// A member whose audio has not arrived yet is left out rather than given 0, so the level sample
// leaves his stored level alone.
QMap<qint64, double> VoiceMeshTransport::takeMemberLevels() {
    QMap<qint64, double> levels;
    for (const auto &[memberId, peer] : m_peerConnections) {
        if (peer.stream)
            levels.insert(memberId, peer.stream->takeLevel());
    }
    return levels;
}

// ---- start -----------------------------------------------------------------------------------------

QCoro::Task<> VoiceMeshTransport::start(QJsonObject voice, QJsonObject me) {
    QPointer<VoiceMeshTransport> self(this);
    const quint64 epoch = m_room.epoch();
    auto live = [self, epoch] { return self && self->m_room.epoch() == epoch; };

    // Entries that are not objects are skipped, and an empty result falls back to the public STUN
    // server. The list is kept in a member because ensurePeer needs it for connections made much
    // later.
    QJsonArray iceServers;
    for (const QJsonValue &entry : voice.value(QStringLiteral("ice_servers")).toArray()) {
        if (entry.isObject())
            iceServers.append(entry);
    }
    if (iceServers.isEmpty())
        iceServers.append(QJsonObject{{QStringLiteral("urls"), m_room.settings().publicStunUrl}});
    m_iceServers = iceServers;

    m_room.enter(voice, me);
    // The members the join reply named, to offer to once the microphone is up.
    const QList<VoicePeerEntry> members = m_room.members();

    // The local copy keeps the stack alive while the microphone is being captured, even if close()
    // resets the member meanwhile.
    m_stack = std::shared_ptr<RtcStack>(RtcStack::create());
    const std::shared_ptr<RtcStack> stack = m_stack;
    std::unique_ptr<RtcLocalStream> microphone = co_await stack->captureMicrophone();
    // The room was left during the capture. The microphone is still owned by this coroutine alone,
    // so close() could not stop it and it must be stopped here.
    if (!live()) {
        microphone->stop();
        co_return;
    }
    // The mute flag may have changed during the capture, so it is applied before any connection
    // gets the track.
    m_localStream = std::move(microphone);
    applyMuteNow();

    m_room.audioUp();
    m_room.publish();

    // A newcomer offers to every listed member whatever the ids, unlike the poll, which offers
    // only to lower ids. The loop runs over a copy, as the room's list may change during the
    // waits. Offers that cross are settled in onOffer.
    for (const VoicePeerEntry &member : members) {
        const qint64 memberId = member.userId();
        if (memberId < 1 || memberId == m_room.ownUserId())
            continue;
        co_await offerTo(memberId);
        if (!live())
            co_return;
    }

    // Polling starts after the first round of offers, so those offers are stamped with poll 0 and
    // their patience runs from the first poll.
    m_pollTimer.start(m_room.settings().signalPoll);
    m_levelTimer.start(m_room.settings().levelSample);
    m_room.startTicking(m_room.settings().meshHeartbeat);
}

// One stream feeds all connections, so a single switch mutes towards everybody. Before the capture
// is done there is nothing to switch, and start() applies the flag then.
void VoiceMeshTransport::applyMuteNow() {
    if (m_localStream)
        m_localStream->setEnabled(!m_room.muted());
}

QCoro::Task<bool> VoiceMeshTransport::applyMute() {
    applyMuteNow();
    co_return true;
}

// ---- connections -----------------------------------------------------------------------------------

bool VoiceMeshTransport::isCurrent(qint64 memberId, const RtcPeerConnection *connection) const {
    // The id alone is not enough: a member's connection may have been closed and made anew while a
    // step waited. Comparing the pointer keeps late results and signals of the old one away from
    // the new. A null pointer, such as a cleared guard, is never current.
    const auto it = m_peerConnections.find(memberId);
    return connection && it != m_peerConnections.end() && it->second.connection.get() == connection;
}

int VoiceMeshTransport::connectionLimit() const {
    // The own place is taken off the room's limit: a room for 8 allows 7 connections. The result
    // is at least 1, so a limit of 1 still gives 1; without a room limit the setting decides.
    return m_room.memberLimit() > 0 ? std::max(1, m_room.memberLimit() - 1)
                                    : std::max(1, m_room.settings().maxMeshPeers);
}

// Shown once per stay, since each poll may try the surplus members again; close() clears the flag.
void VoiceMeshTransport::noteRoomFull() {
    if (m_roomFullNoticed)
        return;
    m_roomFullNoticed = true;
    m_room.showError(
        QStringLiteral("Trop de membres dans le salon vocal : vous n’êtes relié qu’à %1 d’entre eux.")
            .arg(connectionLimit()));
}

RtcPeerConnection *VoiceMeshTransport::ensurePeer(qint64 memberId) {
    // An existing connection is returned even when the limit is reached. The result is null when
    // there is no stack or no free place, so callers must check it.
    if (const auto it = m_peerConnections.find(memberId); it != m_peerConnections.end())
        return it->second.connection.get();
    if (!m_stack)
        return nullptr;
    if (int(m_peerConnections.size()) >= connectionLimit()) {
        noteRoomFull();
        return nullptr;
    }
    const RtcConfiguration configuration(m_iceServers);
    std::unique_ptr<RtcPeerConnection> connection = m_stack->createConnection(configuration);
    RtcPeerConnection *made = connection.get();
    // The track has to be on the connection before an offer or answer is made, or the description
    // would not announce the microphone.
    if (m_localStream)
        made->addTrack(*m_localStream);
    connect(
        made, &RtcPeerConnection::iceCandidate, this,
        [this, memberId, made](const RtcIceCandidate &candidate) {
            // The captured pointer is only compared, never followed. An empty candidate merely
            // marks the end of gathering and is not relayed.
            if (!isCurrent(memberId, made) || candidate.candidate.isEmpty())
                return;
            const QJsonObject payload{
                {QStringLiteral("candidate"), candidate.candidate},
                {QStringLiteral("sdpMid"), candidate.sdpMid ? QJsonValue(*candidate.sdpMid) : QJsonValue()},
                {QStringLiteral("sdpMLineIndex"),
                 candidate.sdpMLineIndex ? QJsonValue(*candidate.sdpMLineIndex) : QJsonValue()},
            };
            m_room.sendSignalDetached(memberId, QStringLiteral("ice"), payload);
        });
    connect(made, &RtcPeerConnection::trackAdded, this, [this, memberId, made](RtcRemoteStream *stream) {
        if (!isCurrent(memberId, made) || !stream)
            return;
        m_peerConnections.at(memberId).stream = stream;
        m_room.notify();
    });
    // Once connected, the offer no longer counts as waiting. Failed and closed connections are
    // removed, which lets a later poll offer again; other states, such as a passing disconnection,
    // are left to recover.
    connect(made, &RtcPeerConnection::connectionStateChanged, this,
            [this, memberId, made](RtcConnectionState state) {
                if (!isCurrent(memberId, made))
                    return;
                if (state == RtcConnectionState::Connected)
                    m_peerConnections.at(memberId).waitingSincePoll.reset();
                else if (state == RtcConnectionState::Failed || state == RtcConnectionState::Closed)
                    closePeer(memberId);
            });
    Peer peer;
    peer.connection = std::move(connection);
    // From here on isCurrent accepts the connection; its handlers ignore anything signalled before
    // it is in the map.
    m_peerConnections.emplace(memberId, std::move(peer));
    return made;
}

// Does nothing for a member who already has a connection, so it can be called repeatedly. The
// connection enters the map before the first wait, which keeps a second call for the same member
// from making another.
QCoro::Task<> VoiceMeshTransport::offerTo(qint64 memberId) {
    if (m_peerConnections.count(memberId))
        co_return;
    RtcPeerConnection *connection = ensurePeer(memberId);
    if (!connection)
        co_return;
    QPointer<VoiceMeshTransport> self(this);
    const quint64 epoch = m_room.epoch();
    const QPointer<RtcPeerConnection> guard(connection);
    auto current = [self, epoch, memberId, guard] {
        return self && self->m_room.epoch() == epoch && self->isCurrent(memberId, guard);
    };
    bool failed = false;
    try {
        const RtcOfferOptions options(true);
        const RtcSessionDescription offer = co_await connection->createOffer(options);
        if (!current())
            co_return;
        co_await connection->setLocalDescription(offer);
        if (!current())
            co_return;
        // Stamped before sending, so that patience also covers an offer whose sending is slow.
        // withdrawStaleOffers compares this number with later polls.
        m_peerConnections.at(memberId).waitingSincePoll = m_polls;
        const QJsonObject payload = descriptionPayload(offer);
        co_await m_room.sendSignal(memberId, QStringLiteral("offer"), payload);
    } catch (const std::exception &) {
        failed = true;
    }
    // A member who just left is refused by the site: that member goes, the others stay.
    if (failed && current())
        closePeer(memberId);
}

// The queue is kept only when onOffer replaces a connection: candidates for the new one may have
// arrived ahead of its offer. In the other cases they belong to a connection that is gone.
void VoiceMeshTransport::closePeer(qint64 memberId, bool keepQueued) {
    if (!keepQueued)
        m_pendingIce.remove(memberId);
    if (const auto it = m_peerConnections.find(memberId); it != m_peerConnections.end()) {
        // Taken out of the map before closing: a state change emitted by close() then fails
        // isCurrent and cannot enter this method again for the same member.
        std::unique_ptr<RtcPeerConnection> connection = std::move(it->second.connection);
        m_peerConnections.erase(it);
        connection->close();
        // Later: this may run inside one of the connection's own signals.
        connection.release()->deleteLater();
    }
    // Also reached when there was no connection, as for a member who had only queued candidates.
    m_room.levels().members.remove(memberId);
    m_room.notify();
}

void VoiceMeshTransport::closeAllPeers() {
    // The map is emptied first, so that signals emitted while closing find nothing current. Queued
    // candidates are left to the caller.
    std::map<qint64, Peer> peers = std::exchange(m_peerConnections, {});
    for (auto &[memberId, peer] : peers) {
        peer.connection->close();
        peer.connection.release()->deleteLater();
    }
}

// ---- signal poll -----------------------------------------------------------------------------------

QCoro::Task<> VoiceMeshTransport::pollSignals() {
    // One poll at a time: while a reply is slow, further ticks are skipped rather than stacked up,
    // so signals are not handled by two polls at once.
    if (!m_room.mayTick() || m_pollRunning)
        co_return;
    m_pollRunning = true;
    const quint64 thisPoll = ++m_polls;
    QPointer<VoiceMeshTransport> self(this);
    const quint64 epoch = m_room.epoch();
    auto live = [self, epoch] { return self && self->m_room.epoch() == epoch; };
    std::optional<QJsonObject> reply;
    try {
        reply = co_await m_room.fetchSignals();
    } catch (const std::exception &) {
        // Nothing changes; the next poll asks again.
    }
    // The running flag is deliberately left alone here: the object may be gone, or the flag may
    // already belong to the next room's poll.
    if (!live())
        co_return;
    if (!reply) {
        m_pollRunning = false;
        co_return;
    }

    const QJsonValue listed = reply->value(QStringLiteral("peers"));
    // A reply without a member list changes no connections; only a list can show that somebody
    // left.
    if (listed.isArray()) {
        m_room.adoptPeers(listed.toArray(), std::nullopt);
        const QList<VoicePeerEntry> members = m_room.members();
        QSet<qint64> memberIds;
        for (const VoicePeerEntry &member : members)
            memberIds.insert(member.userId());
        // Each member offers to the listed members with lower ids and waits for the others' offers.
        for (const VoicePeerEntry &member : members) {
            const qint64 memberId = member.userId();
            // With own id 7 and members 3, 7 and 9, this side offers to 3, skips itself and waits
            // for 9 to offer. The rule gives each pair one offering side, so polls do not make
            // offers cross.
            if (memberId < 1 || memberId >= m_room.ownUserId() || m_peerConnections.count(memberId))
                continue;
            co_await offerTo(memberId);
            if (!live())
                co_return;
        }
        // Collected first and closed afterwards, because closePeer erases from the containers
        // being walked.
        QList<qint64> gone;
        for (const auto &[memberId, peer] : m_peerConnections) {
            if (!memberIds.contains(memberId))
                gone.append(memberId);
        }
        // Members with only queued candidates have no connection to be found above, yet their
        // queues must go too, as they take up places counted by queueCandidate.
        for (const qint64 memberId : m_pendingIce.keys()) {
            if (!memberIds.contains(memberId) && !gone.contains(memberId))
                gone.append(memberId);
        }
        for (const qint64 memberId : gone)
            closePeer(memberId);
        m_room.publish();
    }

    // Handled after the member list, so that handleSignal judges senders by the list from this
    // same reply. Each signal is awaited before the next, which keeps an offer ahead of the
    // candidates that follow it.
    const QJsonValue signalList = reply->value(QStringLiteral("signals"));
    if (signalList.isArray()) {
        const QJsonArray items = signalList.toArray();
        for (const QJsonValue &item : items) {
            if (!item.isObject())
                continue;
            const QJsonObject signal = item.toObject();
            co_await handleSignal(signal);
            if (!live())
                co_return;
        }
    }
    // After the signals: an answer that this poll brought counts. Polls are counted rather than
    // periods, so that a member whose polls are slow is not given up on too early; the next poll
    // offers again by the usual rule (or waits for the other's offer).
    withdrawStaleOffers(thisPoll);
    m_pollRunning = false;
}

void VoiceMeshTransport::withdrawStaleOffers(quint64 poll) {
    // With a patience of 3, an offer stamped at poll 4 is withdrawn at the end of poll 7. The
    // minimum of 1 means that an offer made during a poll outlives that poll.
    const quint64 patience = quint64(std::max(1, m_room.settings().offerPatiencePolls));
    QList<qint64> stale;
    for (const auto &[memberId, peer] : m_peerConnections) {
        // Connections that only answered an offer carry no stamp and are not withdrawn here. The
        // state check protects one that connected before onAnswer stamped it again.
        if (peer.waitingSincePoll && poll >= *peer.waitingSincePoll + patience &&
            peer.connection->connectionState() != RtcConnectionState::Connected)
            stale.append(memberId);
    }
    for (const qint64 memberId : stale)
        closePeer(memberId);
}

QCoro::Task<> VoiceMeshTransport::handleSignal(QJsonObject signal) {
    const qint64 from = Json::intOf(signal.value(QStringLiteral("from_user_id")));
    const QString type = Json::text(signal.value(QStringLiteral("type")));
    const QJsonValue payloadValue = signal.value(QStringLiteral("payload"));
    // Only members of the room are answered: a stranger's offer gets no answer and no microphone.
    if (from < 1 || !payloadValue.isObject() || !m_room.listsMember(from))
        co_return;
    const QJsonObject payload = payloadValue.toObject();
    // Each signal on its own: one the stack refuses does not drop the others.
    try {
        // Types other than these three are ignored.
        if (type == QLatin1String("offer"))
            co_await onOffer(from, payload);
        else if (type == QLatin1String("answer"))
            co_await onAnswer(from, payload);
        else if (type == QLatin1String("ice"))
            co_await onIce(from, payload);
    } catch (const std::exception &) {
    }
}

// An existing connection is kept only if it has no pending offer of its own and the new offer
// carries the same SDP session id; it then takes the offer as a renegotiation. Otherwise it is
// replaced, or the offer is dropped when this side's own has precedence.
QCoro::Task<> VoiceMeshTransport::onOffer(qint64 from, QJsonObject payload) {
    const QString sdp = Json::text(payload.value(QStringLiteral("sdp")));
    const QString type = textOr(payload, QStringLiteral("type"), QStringLiteral("offer"));
    if (const auto it = m_peerConnections.find(from); it != m_peerConnections.end()) {
        const RtcPeerConnection &existing = *it->second.connection;
        // With ids 3 and 7 offering at once, 3 returns here and keeps its offer, while 7 closes
        // its own connection and answers. Both sides reach the same decision without another
        // message.
        if (existing.signalingState() == RtcSignalingState::HaveLocalOffer) {
            // Crossing offers: the stack takes no offer while its own is pending. The higher id gives
            // way; the lower id keeps its offer and waits for the answer.
            if (m_room.ownUserId() < from)
                co_return;
            closePeer(from, true);
        } else if (const std::optional<RtcSessionDescription> remote = existing.remoteDescription();
                   remote && RtcSdp::sessionId(remote->sdp) != RtcSdp::sessionId(sdp)) {
            // A new connection of that member (he left and came back): the old connection would take
            // its offer and stay silent.
            closePeer(from, true);
        }
    }
    // Null when the connection limit is reached; the offer then stays unanswered.
    RtcPeerConnection *connection = ensurePeer(from);
    if (!connection)
        co_return;
    QPointer<VoiceMeshTransport> self(this);
    const quint64 epoch = m_room.epoch();
    const QPointer<RtcPeerConnection> guard(connection);
    auto current = [self, epoch, from, guard] {
        return self && self->m_room.epoch() == epoch && self->isCurrent(from, guard);
    };
    const RtcSessionDescription remote(type, sdp);
    co_await connection->setRemoteDescription(remote);
    if (!current())
        co_return;
    // Candidates can be added only once the remote description is set, so those that came early go
    // in now.
    co_await addQueuedCandidates(from);
    if (!current())
        co_return;
    const RtcSessionDescription answer = co_await connection->createAnswer();
    if (!current())
        co_return;
    // The answer is set locally before it is sent, so this side is ready for audio when the other
    // receives it.
    co_await connection->setLocalDescription(answer);
    if (!current())
        co_return;
    const QJsonObject answerPayload = descriptionPayload(answer);
    co_await m_room.sendSignal(from, QStringLiteral("answer"), answerPayload);
}

QCoro::Task<> VoiceMeshTransport::onAnswer(qint64 from, QJsonObject payload) {
    // An answer for a connection already closed has nothing to complete and is dropped.
    const auto it = m_peerConnections.find(from);
    if (it == m_peerConnections.end())
        co_return;
    RtcPeerConnection *connection = it->second.connection.get();
    QPointer<VoiceMeshTransport> self(this);
    const quint64 epoch = m_room.epoch();
    const QPointer<RtcPeerConnection> guard(connection);
    auto current = [self, epoch, from, guard] {
        return self && self->m_room.epoch() == epoch && self->isCurrent(from, guard);
    };
    const RtcSessionDescription remote(textOr(payload, QStringLiteral("type"), QStringLiteral("answer")),
                                       Json::text(payload.value(QStringLiteral("sdp"))));
    co_await connection->setRemoteDescription(remote);
    if (!current())
        co_return;
    // An answer that was on its way when its offer was withdrawn may land on the next offer and
    // leave a connection that never comes up: it is withdrawn in turn.
    m_peerConnections.at(from).waitingSincePoll = m_polls;
    // From here the patience runs anew: an answer handled in poll 5 with a patience of 3 leaves
    // the connection until the end of poll 8 to come up.
    co_await addQueuedCandidates(from);
}

QCoro::Task<> VoiceMeshTransport::onIce(qint64 from, QJsonObject payload) {
    const QJsonValue mid = payload.value(QStringLiteral("sdpMid"));
    const QJsonValue index = payload.value(QStringLiteral("sdpMLineIndex"));
    // A missing or null index stays empty. A number is cut to an integer and held to -1..65536
    // before the narrowing to int, so 70000 becomes 65536; an index of another type, even the text
    // "0", drops the candidate.
    std::optional<int> lineIndex;
    if (index.isDouble())
        lineIndex = int(std::clamp<qint64>(Json::truncatedInt(index.toDouble()), -1, 1 << 16));
    else if (!index.isNull() && !index.isUndefined())
        co_return; // not a candidate the stack could place
    const RtcIceCandidate candidate(
        Json::text(payload.value(QStringLiteral("candidate"))),
        mid.isNull() || mid.isUndefined() ? std::nullopt : std::optional<QString>(Json::text(mid)),
        lineIndex);
    // The candidate and its mid share one length limit, as both would be stored in the queue.
    // Longer ones are dropped before they get there.
    if (candidate.candidate.size() + candidate.sdpMid.value_or(QString()).size() >
        m_room.settings().maxCandidateChars)
        co_return;
    // A candidate may overtake the offer or answer it belongs to. Without a remote description it
    // cannot be added yet, so it waits for addQueuedCandidates.
    const auto it = m_peerConnections.find(from);
    if (it == m_peerConnections.end() || !it->second.connection->remoteDescription()) {
        queueCandidate(from, candidate);
        co_return;
    }
    RtcPeerConnection *connection = it->second.connection.get();
    try {
        co_await connection->addIceCandidate(candidate);
    } catch (const std::exception &) {
        // A candidate the stack refuses is dropped.
    }
}

void VoiceMeshTransport::queueCandidate(qint64 memberId, const RtcIceCandidate &candidate) {
    // Only for members who can still be connected, a queue each, of a bounded length: a member's
    // flood of candidates costs nothing past that.
    const auto queued = m_pendingIce.find(memberId);
    // A member who has a connection may always open a queue. Another may do so only while both the
    // connections and the queues are below the limit: with a limit of 7, an eighth unconnected
    // sender is refused.
    if (queued == m_pendingIce.end()) {
        const int limit = connectionLimit();
        if (!m_peerConnections.count(memberId) &&
            (int(m_peerConnections.size()) >= limit || int(m_pendingIce.size()) >= limit))
            return;
        m_pendingIce.insert(memberId, {candidate});
        return;
    }
    // When the queue is full, the newest candidate is dropped and the earlier ones stay.
    if (queued->size() < m_room.settings().maxQueuedCandidates)
        queued->append(candidate);
}

QCoro::Task<> VoiceMeshTransport::addQueuedCandidates(qint64 memberId) {
    // Taken out in one step before the first wait, so that no candidate is added twice. If the
    // connection is gone by now, they are dropped with it.
    const QList<RtcIceCandidate> queued = m_pendingIce.take(memberId);
    const auto it = m_peerConnections.find(memberId);
    if (queued.isEmpty() || it == m_peerConnections.end())
        co_return;
    RtcPeerConnection *connection = it->second.connection.get();
    QPointer<VoiceMeshTransport> self(this);
    const quint64 epoch = m_room.epoch();
    const QPointer<RtcPeerConnection> guard(connection);
    for (const RtcIceCandidate &candidate : queued) {
        // Asked before every candidate, because each wait may see the room left or the connection
        // replaced, and the raw pointer must not be used after that.
        if (!self || self->m_room.epoch() != epoch || !self->isCurrent(memberId, guard))
            co_return;
        try {
            co_await connection->addIceCandidate(candidate);
        } catch (const std::exception &) {
            // Dropped; the rest go on.
        }
    }
}
