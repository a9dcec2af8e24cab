/*
 * Imitates a WebRTC stack in memory: it writes and reads session descriptions and follows the
 * signaling states, but carries no media. The asynchronous steps of a connection begin with turn,
 * which passes through the event loop and can deliver a planned failure. Once both descriptions
 * are set and signaling is stable, afterDescriptions can connect the peer and announce the remote
 * tracks. FakeRtcStack creates connections and local streams and keeps pointers to connections and
 * captures for the tests, and Installed makes it the stack the factory returns.
 */
#include "support/fake_rtc_stack.h"

#include "utils/app_error.h"
#include "voice/rtc/rtc_sdp.h"

#include <QCoroTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>

namespace {

AppError closedError() {
    return AppError(QStringLiteral("Connexion fermée."));
}

/// The direction the answering side takes for an offered line, given whether it has a track to
/// send on it.
QString answerDirection(const QString &offered, bool sending) {
    // The offered direction is seen from the offering side, so it is mirrored here. Offered
    // "sendonly" gives "recvonly" even with a track to send, offered "recvonly" with a track gives
    // "sendonly", and "sendrecv" without a track gives "recvonly".
    const bool farSends = offered == QLatin1String("sendrecv") || offered == QLatin1String("sendonly");
    const bool farReceives = offered == QLatin1String("sendrecv") || offered == QLatin1String("recvonly");
    const bool send = sending && farReceives;
    if (send && farSends)
        return QStringLiteral("sendrecv");
    if (send)
        return QStringLiteral("sendonly");
    if (farSends)
        return QStringLiteral("recvonly");
    return QStringLiteral("inactive");
}

} // namespace

// ---- streams and channels ---------------------------------------------------------------------------

FakeRtcRemoteStream::FakeRtcRemoteStream(QString mid, QString streamId, QString trackId, QObject *parent)
    : m_mid(std::move(mid)), m_streamId(std::move(streamId)), m_trackId(std::move(trackId)) {
    // As a QObject child the stream is deleted with its parent, which is the connection when
    // receiveTrackForTesting makes it.
    setParent(parent);
}

FakeRtcDataChannel::FakeRtcDataChannel(QString label, QObject *parent) : m_label(std::move(label)) {
    setParent(parent);
}

// Data sent before the channel opens or after it has ended is dropped without an error, so "sent"
// holds only what an open channel took.
void FakeRtcDataChannel::send(const QByteArray &data) {
    if (m_open && !m_ended)
        sent.append(data);
}

void FakeRtcDataChannel::sendText(const QString &text) {
    // Text lands in the same list as binary data, as its UTF-8 bytes, with no mark to tell the two
    // apart.
    send(text.toUtf8());
}

void FakeRtcDataChannel::openForTesting() {
    // Keeps opened to a single emission and stops an ended channel from opening again.
    if (m_open || m_ended)
        return;
    m_open = true;
    emit opened();
}

void FakeRtcDataChannel::receiveForTesting(const QByteArray &data, bool text) {
    if (!m_ended)
        emit messageReceived(data, text);
}

// Final and silent: no signal is emitted, and m_ended blocks later sending, opening and receiving.
void FakeRtcDataChannel::end() {
    m_open = false;
    m_ended = true;
}

// ---- the connection -----------------------------------------------------------------------------------

FakeRtcPeerConnection::FakeRtcPeerConnection(FakeRtcStack *stack, RtcConfiguration configuration)
    : configuration(std::move(configuration)), m_stack(stack),
      m_sessionId(QString::number(QRandomGenerator::global()->bounded(Q_INT64_C(1) << 53) + 1)) {}

FakeRtcPeerConnection::~FakeRtcPeerConnection() {
    // Ends the streams and channels while they still exist; QObject deletes these children
    // afterwards.
    close();
}

// The common first step of the asynchronous methods. A closed connection fails at once; otherwise
// control returns to the event loop, so no step completes within the call that started it. Callers
// touch their members only after this has returned, because the connection may be gone by then.
QCoro::Task<> FakeRtcPeerConnection::turn() {
    if (m_closed)
        throw closedError();
    // The wait can outlast the connection, so the guard is a local of the coroutine and is tested
    // before any member is read.
    QPointer<FakeRtcPeerConnection> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || self->m_closed)
        throw closedError();
    self->takeFailure();
}

void FakeRtcPeerConnection::takeFailure() {
    // Taking the text also clears it, so a planned failure strikes one step and the next one works
    // again.
    if (const std::optional<QString> failure = std::exchange(failNextStep, std::nullopt))
        throw AppError(*failure);
}

// Writes one audio line per direction, with its index as the mid: two directions give "a=mid:0"
// and "a=mid:1". The track at the same index in sentStreams adds the msid line, from which the far
// side can read the stream and track ids.
QString FakeRtcPeerConnection::sdpFor(const QList<QString> &directions) const {
    QString sdp = QStringLiteral("v=0\r\no=- %1 %2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n")
                      .arg(m_sessionId)
                      .arg(m_version);
    for (int i = 0; i < directions.size(); ++i) {
        sdp += QStringLiteral("m=audio 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:%1\r\na=%2\r\n")
                   .arg(i)
                   .arg(directions.at(i));
        if (i < sentStreams.size() && sentStreams.at(i))
            sdp += QStringLiteral("a=msid:%1 track%2\r\n").arg(sentStreams.at(i)->id()).arg(i);
    }
    return sdp;
}

void FakeRtcPeerConnection::addTrack(RtcLocalStream &stream) {
    if (m_closed)
        return;
    // Like webrtcbin: the track takes the first line that sends nothing yet, else a new one.
    sentStreams.append(&stream);
    if (m_lines.size() < sentStreams.size())
        m_lines.append(QStringLiteral("sendrecv"));
    else
        m_lines[sentStreams.size() - 1] = QStringLiteral("sendrecv");
    signalNegotiationLater();
}

void FakeRtcPeerConnection::addReceiveOnlyTransceiver() {
    if (m_closed)
        return;
    ++receiveOnlyTransceivers;
    m_lines.append(QStringLiteral("recvonly"));
    signalNegotiationLater();
}

RtcDataChannel *FakeRtcPeerConnection::createDataChannel(const QString &label) {
    auto *channel = new FakeRtcDataChannel(label, this);
    m_channels.append(channel);
    // A closed connection still returns a channel, already ended, so the caller needs no null
    // check.
    if (m_closed)
        channel->end();
    else if (m_channels.size() == 1)
        signalNegotiationLater();
    return channel;
}

// Emits on a later turn of the event loop, after the caller has finished its changes. Calls are
// not merged: adding two tracks in a row gives two signals. The timer is bound to this object, so
// nothing fires once it is destroyed.
void FakeRtcPeerConnection::signalNegotiationLater() {
    QTimer::singleShot(0, this, [this] {
        if (!m_closed)
            emit negotiationNeeded();
    });
}

QCoro::Task<RtcSessionDescription> FakeRtcPeerConnection::createOffer(RtcOfferOptions options) {
    co_await turn();
    // With no line at all the offer would have nothing to receive on, so one is added. When lines
    // exist the option changes nothing.
    if (options.offerToReceiveAudio && m_lines.isEmpty())
        m_lines.append(QStringLiteral("recvonly"));
    // The version goes into the "o=" line, so successive descriptions of one connection differ
    // there while the session id stays.
    ++m_version;
    co_return RtcSessionDescription(QStringLiteral("offer"), sdpFor(m_lines));
}

QCoro::Task<RtcSessionDescription> FakeRtcPeerConnection::createAnswer() {
    co_await turn();
    // Tested after the wait, because the signaling state may have changed in the meantime.
    if (m_signaling != RtcSignalingState::HaveRemoteOffer || !m_remote)
        throw AppError(QStringLiteral("Réponse impossible : pas d'offre distante"));
    const QList<RtcSdp::Media> offered = RtcSdp::media(m_remote->sdp);
    QList<QString> directions;
    // Line i counts as sending when a track has index i. With one track and two offered "sendrecv"
    // lines, the answer is "sendrecv" then "recvonly".
    for (int i = 0; i < offered.size(); ++i)
        directions.append(answerDirection(offered.at(i).direction, i < sentStreams.size()));
    // The answered directions become this side's lines, so a later offer starts from what was
    // agreed. The signaling state moves only when the answer is set as the local description.
    m_lines = directions;
    ++m_version;
    co_return RtcSessionDescription(QStringLiteral("answer"), sdpFor(directions));
}

// An offer is refused while a remote offer is pending, and an answer is accepted only then. The
// checks come before the changes, so a refused description leaves the state and m_local as they
// were.
QCoro::Task<> FakeRtcPeerConnection::setLocalDescription(RtcSessionDescription description) {
    co_await turn();
    const QString prefix = QStringLiteral("Description locale refusée : ");
    if (!RtcSdp::looksValid(description.sdp))
        throw AppError(prefix + QStringLiteral("SDP illisible"));
    if (description.type == QLatin1String("offer")) {
        if (m_signaling == RtcSignalingState::HaveRemoteOffer)
            throw AppError(prefix + QStringLiteral("offre distante en attente"));
        m_signaling = RtcSignalingState::HaveLocalOffer;
    } else if (description.type == QLatin1String("answer")) {
        if (m_signaling != RtcSignalingState::HaveRemoteOffer)
            throw AppError(prefix + QStringLiteral("pas d'offre distante"));
        m_signaling = RtcSignalingState::Stable;
    } else {
        throw AppError(prefix + QStringLiteral("type « %1 » non pris en charge").arg(description.type));
    }
    // Stored before the signal, so a handler that reacts to the new state finds the description in
    // place.
    m_local = description;
    emit signalingStateChanged(m_signaling);
    for (int i = 0; m_stack && i < m_stack->candidatesPerDescription; ++i) {
        const RtcIceCandidate candidate(
            QStringLiteral("candidate:%1 1 UDP 2122252543 127.0.0.1 %2 typ host").arg(i + 1).arg(40000 + i),
            QStringLiteral("0"), 0);
        QTimer::singleShot(0, this, [this, candidate] {
            if (!m_closed)
                emit iceCandidate(candidate);
        });
    }
    afterDescriptions();
}

// The mirror of setLocalDescription: a remote answer needs a pending local offer. When both sides
// have offered, the remote offer is refused, and there is no rollback: that type ends in the last
// branch like any other unknown one.
QCoro::Task<> FakeRtcPeerConnection::setRemoteDescription(RtcSessionDescription description) {
    co_await turn();
    const QString prefix = QStringLiteral("Description distante refusée : ");
    if (!RtcSdp::looksValid(description.sdp))
        throw AppError(prefix + QStringLiteral("SDP illisible"));
    if (description.type == QLatin1String("offer")) {
        if (m_signaling == RtcSignalingState::HaveLocalOffer)
            throw AppError(prefix + QStringLiteral("offre locale en attente"));
        m_signaling = RtcSignalingState::HaveRemoteOffer;
    } else if (description.type == QLatin1String("answer")) {
        if (m_signaling != RtcSignalingState::HaveLocalOffer)
            throw AppError(prefix + QStringLiteral("pas d'offre locale"));
        m_signaling = RtcSignalingState::Stable;
    } else {
        throw AppError(prefix + QStringLiteral("type « %1 » non pris en charge").arg(description.type));
    }
    m_remote = description;
    emit signalingStateChanged(m_signaling);
    afterDescriptions();
}

// Both setters call this, and the conditions pick the call that completes the exchange: for the
// offering side that is setting the remote answer, for the answering side setting its own answer.
void FakeRtcPeerConnection::afterDescriptions() {
    if (!m_stack || !m_stack->autoConnect || !m_local || !m_remote ||
        m_signaling != RtcSignalingState::Stable)
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_closed)
            return;
        // A later exchange finds the connection up and skips this part, so it can only add tracks.
        // The first one passes through Connecting, so listeners see both changes.
        if (m_state != RtcConnectionState::Connected) {
            setConnectionStateForTesting(RtcConnectionState::Connecting);
            setConnectionStateForTesting(RtcConnectionState::Connected);
        }
        for (const RtcSdp::Media &line : RtcSdp::media(m_remote->sdp)) {
            const bool farSends =
                line.direction == QLatin1String("sendrecv") || line.direction == QLatin1String("sendonly");
            // The closed flag is read again for each line because a trackAdded handler may close
            // the connection. Mids already received are skipped, so a new exchange does not
            // announce the same track twice.
            if (m_closed || line.kind != QLatin1String("audio") || !farSends ||
                m_receivedMids.contains(line.mid))
                continue;
            receiveTrackForTesting(line.mid);
        }
    });
}

QCoro::Task<> FakeRtcPeerConnection::addIceCandidate(RtcIceCandidate candidate) {
    co_await turn();
    // An empty candidate marks the end of the candidates. It is accepted and not recorded, even
    // before a remote description is set.
    if (candidate.candidate.trimmed().isEmpty())
        co_return;
    if (!m_remote)
        throw AppError(QStringLiteral("Candidat ICE refusé : pas de description distante."));
    const int lines = int(RtcSdp::media(m_remote->sdp).size());
    // A valid index or a known mid is enough. With two lines, index 1 passes and index 2 passes
    // only if the mid is found.
    const bool byIndex =
        candidate.sdpMLineIndex && *candidate.sdpMLineIndex >= 0 && *candidate.sdpMLineIndex < lines;
    const bool byMid = candidate.sdpMid && RtcSdp::indexOfMid(m_remote->sdp, *candidate.sdpMid).has_value();
    if (!byIndex && !byMid)
        throw AppError(QStringLiteral("Candidat ICE refusé : ligne média inconnue."));
    addedCandidates.append(candidate);
}

QList<RtcRemoteStream *> FakeRtcPeerConnection::remoteStreams() const {
    QList<RtcRemoteStream *> result;
    // The guarded pointers turn null when a stream is deleted elsewhere, and such entries are left
    // out.
    for (const QPointer<FakeRtcRemoteStream> &stream : m_streams) {
        if (stream)
            result.append(stream);
    }
    return result;
}

QList<RtcDataChannel *> FakeRtcPeerConnection::dataChannels() const {
    QList<RtcDataChannel *> result;
    for (const QPointer<FakeRtcDataChannel> &channel : m_channels) {
        if (channel)
            result.append(channel);
    }
    return result;
}

// Safe to repeat, since later calls return at once. The states are set directly and no signal is
// emitted here; the ended streams and channels stay valid until they or the connection are
// destroyed.
void FakeRtcPeerConnection::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_signaling = RtcSignalingState::Closed;
    m_state = RtcConnectionState::Closed;
    for (const QPointer<FakeRtcRemoteStream> &stream : std::as_const(m_streams)) {
        if (stream)
            stream->end();
    }
    for (const QPointer<FakeRtcDataChannel> &channel : std::as_const(m_channels)) {
        if (channel)
            channel->end();
    }
}

void FakeRtcPeerConnection::setConnectionStateForTesting(RtcConnectionState state) {
    // Repeating the current state emits nothing, and nothing leaves the closed state.
    if (m_closed || state == m_state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

FakeRtcRemoteStream *FakeRtcPeerConnection::receiveTrackForTesting(const QString &mid) {
    if (m_closed)
        return nullptr;
    // Keeps its default values when there is no remote description or no line with this mid, so a
    // test can announce a track without any exchange.
    RtcSdp::Media line;
    if (m_remote) {
        for (const RtcSdp::Media &media : RtcSdp::media(m_remote->sdp)) {
            if (media.mid == mid)
                line = media;
        }
    }
    // Recorded before the signal, so afterDescriptions will not announce this mid again.
    m_receivedMids.append(mid);
    auto *stream = new FakeRtcRemoteStream(mid, line.streamId, line.trackId, this);
    m_streams.append(stream);
    emit trackAdded(stream);
    return stream;
}

FakeRtcDataChannel *FakeRtcPeerConnection::receiveDataChannelForTesting(const QString &label) {
    if (m_closed)
        return nullptr;
    auto *channel = new FakeRtcDataChannel(label, this);
    m_channels.append(channel);
    // Announced while still closed, so that a handler can connect to opened before the next line
    // emits it.
    emit dataChannelReceived(channel);
    channel->openForTesting();
    return channel;
}

// ---- the stack ------------------------------------------------------------------------------------------

FakeRtcStack::FakeRtcStack() = default;
FakeRtcStack::~FakeRtcStack() = default;

QCoro::Task<std::unique_ptr<RtcLocalStream>> FakeRtcStack::captureMicrophone() {
    QPointer<FakeRtcStack> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(captureDelayMs));
    if (!self)
        throw AppError(QStringLiteral("Micro indisponible : pile fermée"));
    // Read after the delay, so a failure set during the wait still counts. Unlike failNextStep it
    // is not cleared, and later captures fail too.
    if (self->captureFailure)
        throw AppError(QStringLiteral("Micro indisponible : ") + *self->captureFailure);
    auto stream = std::make_unique<FakeRtcLocalStream>();
    stream->m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The caller owns the stream; the list only lets a test reach it.
    self->captures.append(stream.get());
    co_return std::unique_ptr<RtcLocalStream>(std::move(stream));
}

std::unique_ptr<RtcPeerConnection> FakeRtcStack::createConnection(const RtcConfiguration &configuration) {
    auto connection = std::make_unique<FakeRtcPeerConnection>(this, configuration);
    // Ownership goes to the caller here as well, and this entry gives tests access to the
    // connection.
    connections.append(connection.get());
    return connection;
}

std::unique_ptr<RtcLocalStream> FakeRtcStack::relay(RtcRemoteStream &received, const QString &streamId) {
    auto stream = std::make_unique<FakeRtcLocalStream>();
    // A given id is kept, so the msid line of the connection that sends this stream carries it; an
    // empty one is replaced by a new UUID.
    stream->m_id = streamId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : streamId;
    stream->relayOf = &received;
    return stream;
}

FakeRtcStack::Installed::Installed() {
    // The factory captures this object, which must therefore exist for as long as stacks are
    // created through it. The script runs before the stack is handed over, so its settings apply
    // from the first call.
    RtcStack::setFactoryForTesting([this] {
        auto stack = std::make_unique<FakeRtcStack>();
        if (script)
            script(*stack);
        made.append(stack.get());
        return stack;
    });
}

FakeRtcStack::Installed::~Installed() {
    // Removes the factory before the object it captured is gone.
    RtcStack::setFactoryForTesting(nullptr);
}
