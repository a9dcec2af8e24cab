// The Qt side of a connection: state as the stack last reported it, and the steps handed to the
// control thread.

#include "voice/rtc/gst_rtc_connection.h"

#include "utils/app_error.h"
#include "voice/rtc/gst_webrtc_api.h"
#include "voice/rtc/rtc_sdp.h"

namespace {

// Provisional answers count as the offer they respond to, and a value not listed reads as Stable.
RtcSignalingState signalingFrom(int state) {
    switch (state) {
    case GstWebRtc::SignalingHaveLocalOffer:
    case GstWebRtc::SignalingHaveLocalPranswer:
        return RtcSignalingState::HaveLocalOffer;
    case GstWebRtc::SignalingHaveRemoteOffer:
    case GstWebRtc::SignalingHaveRemotePranswer:
        return RtcSignalingState::HaveRemoteOffer;
    case GstWebRtc::SignalingClosed:
        return RtcSignalingState::Closed;
    default:
        return RtcSignalingState::Stable;
    }
}

// A value not listed reads as New, the state before any connecting.
RtcConnectionState connectionFrom(int state) {
    switch (state) {
    case GstWebRtc::PcConnecting:
        return RtcConnectionState::Connecting;
    case GstWebRtc::PcConnected:
        return RtcConnectionState::Connected;
    case GstWebRtc::PcDisconnected:
        return RtcConnectionState::Disconnected;
    case GstWebRtc::PcFailed:
        return RtcConnectionState::Failed;
    case GstWebRtc::PcClosed:
        return RtcConnectionState::Closed;
    default:
        return RtcConnectionState::New;
    }
}

AppError closedError() {
    return AppError(QStringLiteral("Connexion fermée."));
}

} // namespace

// ---- remote streams and data channels -----------------------------------------------------------

GstRtcRemoteStream::GstRtcRemoteStream(QString mid, QString streamId, QString trackId,
                                       std::shared_ptr<GstRemoteTrack> levels, QObject *parent)
    : m_mid(std::move(mid)), m_streamId(std::move(streamId)), m_trackId(std::move(trackId)),
      m_levels(std::move(levels)) {
    setParent(parent);
}

// Once ended, a stream reads as silence without touching the levels it shares with the receiving
// side.
double GstRtcRemoteStream::takeLevel() {
    return m_ended ? 0.0 : double(m_levels->decoded.take());
}

double GstRtcRemoteStream::takeAnnouncedLevel() {
    return m_ended ? 0.0 : double(m_levels->announced.take());
}

// Unlike the levels, the counters stay readable after the stream has ended. They are loaded one
// after the other, so a packet arriving in between may show in only one of them.
RtcReceived GstRtcRemoteStream::received() const {
    return RtcReceived{m_levels->packets.load(), m_levels->bytes.load()};
}

GstRtcDataChannel::GstRtcDataChannel(QString label, std::shared_ptr<GstChannelCore> core, QObject *parent)
    : m_label(std::move(label)), m_core(std::move(core)) {
    setParent(parent);
    // From here the core's events can find this object. The core is shared with steps on the
    // control thread and may outlive the channel, hence the link instead of a plain pointer.
    m_core->link->target = this;
}

GstRtcDataChannel::~GstRtcDataChannel() {
    m_core->link->target = nullptr;
}

// Data sent before the channel opens or after it ends is dropped, not queued. The step holds its
// own references to the core and the data, so the channel may be destroyed before it runs.
void GstRtcDataChannel::send(const QByteArray &data) {
    if (!m_open || m_ended)
        return;
    GstRtcThread::run([core = m_core, data] { core->send(data, false); });
}

void GstRtcDataChannel::sendText(const QString &text) {
    if (!m_open || m_ended)
        return;
    // The last argument tells text from binary; the conversion to UTF-8 is done here, before the
    // step is handed over.
    GstRtcThread::run([core = m_core, data = text.toUtf8()] { core->send(data, true); });
}

// Emits `opened` at most once: m_open is cleared only together with setting m_ended, which is
// final.
void GstRtcDataChannel::handleOpened() {
    if (m_open || m_ended)
        return;
    m_open = true;
    emit opened();
}

void GstRtcDataChannel::handleMessage(const QByteArray &data, bool text) {
    if (!m_ended)
        emit messageReceived(data, text);
}

void GstRtcDataChannel::handleClosed() {
    if (m_ended)
        return;
    // The state is final before the signal goes out, so a slot that calls `send` finds the channel
    // closed, and a second close report returns above.
    m_open = false;
    m_ended = true;
    m_core->link->target = nullptr;
    emit closed();
}

// Ends the channel without emitting `closed`, for when the connection itself closes or was closed
// before the channel was made.
void GstRtcDataChannel::end() {
    m_open = false;
    m_ended = true;
    m_core->link->target = nullptr;
}

// ---- the connection ---------------------------------------------------------------------------------

GstRtcPeerConnection::GstRtcPeerConnection(const GstRtcSettings &settings,
                                           const RtcConfiguration &configuration,
                                           std::shared_ptr<GstRtcRoom> room)
    : m_link(std::make_shared<GstQtLink<GstRtcPeerConnection>>()) {
    // The target is set before the core starts, so that its first report already finds this
    // object.
    m_link->target = this;
    m_core = std::make_shared<GstConnectionCore>(m_link, settings, rtcIceServerUris(configuration.iceServers),
                                                 std::move(room));
    GstRtcThread::run([core = m_core] { core->start(); });
}

GstRtcPeerConnection::~GstRtcPeerConnection() {
    close();
}

// Called inside coroutines, so the exception reaches whoever awaits the task instead of leaving
// the call itself.
void GstRtcPeerConnection::ensureOpen() const {
    if (m_closed)
        throw closedError();
}

// Registers a step that `close` must be able to fail. The list holds weak references only: the
// waiting coroutine and the queued step keep it alive. Dropping finished entries first keeps the
// list from growing with each negotiation.
template <typename T> std::shared_ptr<RtcPending<T>> GstRtcPeerConnection::track() {
    std::erase_if(m_pending, [](const std::weak_ptr<RtcPendingBase> &pending) {
        const auto alive = pending.lock();
        return !alive || alive->done();
    });
    auto pending = std::make_shared<RtcPending<T>>();
    m_pending.push_back(pending);
    return pending;
}

void GstRtcPeerConnection::failPending() {
    // Since no coroutine resumes inside this loop, none can destroy the connection or change the
    // list while it is being walked.
    for (const std::weak_ptr<RtcPendingBase> &weak : m_pending) {
        // Failed now, even when the step's completion is already on its way from the control thread:
        // a step still waited for when its connection closes fails. Its coroutine resumes from the
        // event loop, not inside `close`.
        if (const auto pending = weak.lock())
            pending->failAndResumeLater(std::make_exception_ptr(closedError()));
    }
    m_pending.clear();
}

void GstRtcPeerConnection::addTrack(RtcLocalStream &stream) {
    // A stream of another implementation fails the cast and a stopped one has no capture; both are
    // ignored without a signal.
    auto *local = qobject_cast<GstRtcLocalStream *>(&stream);
    if (m_closed || !local || !local->capture())
        return;
    // The capture and id are read now, on the calling thread: the step must not touch `stream`,
    // which may be gone by the time it runs.
    GstRtcThread::run(
        [core = m_core, capture = local->capture(), id = local->id()] { core->addTrack(capture, id); });
    signalNegotiationAfterChange();
}

void GstRtcPeerConnection::addReceiveOnlyTransceiver() {
    if (m_closed)
        return;
    GstRtcThread::run([core = m_core] { core->addReceiveOnlyTransceiver(); });
    signalNegotiationAfterChange();
}

RtcDataChannel *GstRtcPeerConnection::createDataChannel(const QString &label) {
    auto core = std::make_shared<GstChannelCore>();
    core->link = std::make_shared<GstQtLink<GstRtcDataChannel>>();
    auto *channel = new GstRtcDataChannel(label, core, this);
    m_channels.append(channel);
    // The caller still gets a channel, not null, but one already ended: it drops what is sent and
    // never opens.
    if (m_closed) {
        channel->end();
        return channel;
    }
    GstRtcThread::run(
        [connection = m_core, core, name = label.toUtf8()] { connection->createDataChannel(name, core); });
    // All data channels of a connection share one media line in the SDP, so only the first needs a
    // negotiation. Channels opened by the other side count too: after one of those, the first
    // local channel makes the size 2 and nothing is signalled.
    if (m_channels.size() == 1)
        signalNegotiationAfterChange();
    return channel;
}

QCoro::Task<RtcSessionDescription> GstRtcPeerConnection::createOffer(RtcOfferOptions options) {
    ensureOpen();
    auto pending = track<RtcSessionDescription>();
    // The step captures the core and the pending result but not `this`, so it can finish even if
    // the connection is destroyed while it waits.
    GstRtcThread::run([core = m_core, pending, receive = options.offerToReceiveAudio] {
        core->createDescription(true, receive, pending);
    });
    RtcPending<RtcSessionDescription>::Wait wait{pending};
    co_return co_await wait;
}

QCoro::Task<RtcSessionDescription> GstRtcPeerConnection::createAnswer() {
    ensureOpen();
    auto pending = track<RtcSessionDescription>();
    // The first flag selects an answer instead of an offer; the second, the wish to receive audio,
    // is passed only for offers.
    GstRtcThread::run([core = m_core, pending] { core->createDescription(false, false, pending); });
    RtcPending<RtcSessionDescription>::Wait wait{pending};
    co_return co_await wait;
}

QCoro::Task<> GstRtcPeerConnection::setLocalDescription(RtcSessionDescription description) {
    return applyDescription(true, std::move(description));
}

QCoro::Task<> GstRtcPeerConnection::setRemoteDescription(RtcSessionDescription description) {
    return applyDescription(false, std::move(description));
}

// Shared path of both setters. The checks run before anything is stored or queued, so a
// description refused here leaves the connection as it was. Other types, such as "pranswer" or
// "rollback", are refused.
QCoro::Task<> GstRtcPeerConnection::applyDescription(bool local, RtcSessionDescription description) {
    ensureOpen();
    const QString prefix = local ? QStringLiteral("Description locale refusée : ")
                                 : QStringLiteral("Description distante refusée : ");
    int type = 0;
    if (description.type == QLatin1String("offer"))
        type = GstWebRtc::SdpOffer;
    else if (description.type == QLatin1String("answer"))
        type = GstWebRtc::SdpAnswer;
    else
        throw AppError(prefix + QStringLiteral("type « %1 » non pris en charge").arg(description.type));
    if (!RtcSdp::looksValid(description.sdp))
        throw AppError(prefix + QStringLiteral("SDP illisible"));
    // Kept before the step is queued because candidates can be reported before
    // handleDescriptionSet records the local description; handleIceCandidate then looks up their
    // mid here.
    if (local)
        m_requestedLocalSdp = description.sdp;
    auto pending = track<void>();
    GstRtcThread::run([core = m_core, local, type, sdp = description.sdp.toUtf8(), pending] {
        core->setDescription(local, type, sdp, pending);
    });
    RtcPending<void>::Wait wait{pending};
    co_await wait;
}

// Completes once the candidate is handed over, without waiting for the core: only the refusals
// below reach the caller.
QCoro::Task<> GstRtcPeerConnection::addIceCandidate(RtcIceCandidate candidate) {
    ensureOpen();
    QString line = candidate.candidate.trimmed();
    if (line.startsWith(QLatin1String("a=")))
        line = line.mid(2);
    // An empty candidate marks the end of the candidates; it is accepted and ignored, even before
    // a remote description exists.
    if (line.isEmpty())
        co_return;
    if (!m_remote)
        throw AppError(QStringLiteral("Candidat ICE refusé : pas de description distante."));
    const int lines = int(RtcSdp::media(m_remote->sdp).size());
    // The mid decides when it is known. Otherwise the index serves if it lies within the
    // description: with two media lines and an unknown mid, index 1 is taken and index 2 refused.
    std::optional<int> index =
        candidate.sdpMid ? RtcSdp::indexOfMid(m_remote->sdp, *candidate.sdpMid) : std::nullopt;
    if (!index && candidate.sdpMLineIndex && *candidate.sdpMLineIndex >= 0 &&
        *candidate.sdpMLineIndex < lines)
        index = candidate.sdpMLineIndex;
    if (!index)
        throw AppError(QStringLiteral("Candidat ICE refusé : ligne média inconnue."));
    GstRtcThread::run(
        [core = m_core, index = *index, text = line.toUtf8()] { core->addIceCandidate(index, text); });
    co_return;
}

QList<RtcRemoteStream *> GstRtcPeerConnection::remoteStreams() const {
    QList<RtcRemoteStream *> result;
    // A stream destroyed elsewhere leaves a null QPointer, which is skipped; ended streams that
    // still exist are listed. The caller gets no ownership.
    for (const QPointer<GstRtcRemoteStream> &stream : m_streams) {
        if (stream)
            result.append(stream);
    }
    return result;
}

QList<RtcDataChannel *> GstRtcPeerConnection::dataChannels() const {
    QList<RtcDataChannel *> result;
    for (const QPointer<GstRtcDataChannel> &channel : m_channels) {
        if (channel)
            result.append(channel);
    }
    return result;
}

void GstRtcPeerConnection::close() {
    if (m_closed)
        return;
    // Set first, so that a nested call returns at once and new steps are refused. With the link
    // cut next, events already on their way find no target, which is why both states are set by
    // hand; no state signal is emitted for them.
    m_closed = true;
    m_link->target = nullptr;
    m_signaling = RtcSignalingState::Closed;
    m_state = RtcConnectionState::Closed;
    for (const QPointer<GstRtcRemoteStream> &stream : std::as_const(m_streams)) {
        if (stream)
            stream->end();
    }
    for (const QPointer<GstRtcDataChannel> &channel : std::as_const(m_channels)) {
        if (channel)
            channel->end();
    }
    // Waiting coroutines are failed before the teardown is handed over, so none depends on a
    // completion from a core that is going away.
    failPending();
    GstRtcThread::run([core = m_core] { core->teardown(); });
}

// ---- events -----------------------------------------------------------------------------------------

void GstRtcPeerConnection::handleIceCandidate(int mLineIndex, const QString &candidate) {
    // Until a local description has been recorded, the one last requested gives the mid for this
    // media line.
    const QString sdp = m_local ? m_local->sdp : m_requestedLocalSdp;
    emit iceCandidate(RtcIceCandidate(candidate, RtcSdp::midAt(sdp, mLineIndex), mLineIndex));
}

void GstRtcPeerConnection::handleSignalingState(int state) {
    const RtcSignalingState next = signalingFrom(state);
    // Several stack states map to one of ours: going from a local offer to a local provisional
    // answer emits nothing. The new value is stored before the signal, so slots read it.
    if (next == m_signaling)
        return;
    m_signaling = next;
    emit signalingStateChanged(next);
}

void GstRtcPeerConnection::handleConnectionState(int state) {
    const RtcConnectionState next = connectionFrom(state);
    if (next == m_state)
        return;
    m_state = next;
    emit connectionStateChanged(next);
}

void GstRtcPeerConnection::signalNegotiationAfterChange() {
    // Ours, not webrtcbin's: webrtcbin does not signal again after a first negotiation.
    GstRtcThread::run([link = m_link] {
        // The trip through the control thread puts the signal behind the change queued just
        // before, and never inside the caller's own call. The target is tested back on the Qt
        // side, where `close` clears it, so a closed connection emits nothing.
        GstRtcThread::postToQt([link] {
            if (link->target)
                emit link->target->negotiationNeeded();
        });
    });
}

void GstRtcPeerConnection::handleTrack(const QString &mid, std::shared_ptr<GstRemoteTrack> levels) {
    // Stays at its defaults when there is no remote description or no line with this mid; the
    // stream is announced all the same, with those default ids.
    RtcSdp::Media media;
    if (m_remote) {
        for (const RtcSdp::Media &line : RtcSdp::media(m_remote->sdp)) {
            if (line.mid == mid)
                media = line;
        }
    }
    auto *stream = new GstRtcRemoteStream(mid, media.streamId, media.trackId, std::move(levels), this);
    m_streams.append(stream);
    emit trackAdded(stream);
}

void GstRtcPeerConnection::handleDataChannel(const QString &label, std::shared_ptr<GstChannelCore> core) {
    auto *channel = new GstRtcDataChannel(label, std::move(core), this);
    // Listed before the signal, so a slot calling dataChannels() finds it; it also counts as the
    // first channel for createDataChannel.
    m_channels.append(channel);
    emit dataChannelReceived(channel);
}

void GstRtcPeerConnection::handleDescriptionSet(bool local, const RtcSessionDescription &description) {
    // What is recorded here takes over from the requested SDP when candidates are named. The
    // remote one is what addIceCandidate requires and where handleTrack finds a track's ids.
    if (local)
        m_local = description;
    else
        m_remote = description;
}
