// The room's signalling socket and its two connections: connect, join, offers and answers,
// candidates, pings, and the ends of a room.

#include "voice/livekit/livekit_room.h"

#include "utils/app_error.h"
#include "voice/livekit/livekit_room_private.h"
#include "voice/livekit/livekit_url.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {

// Given to the waiters that `tearDown` ends, and thrown by `negotiatePublisher` when it resumes
// after the room is gone.
const QString kClosedMessage = QStringLiteral("Salon LiveKit déconnecté.");

QString fromProto(const std::string &text) {
    return QString::fromStdString(text);
}

/// Runs a step whose failure changes nothing (a candidate the connection refuses).
QCoro::Task<> ignoringFailure(QCoro::Task<> step) {
    try {
        co_await std::move(step);
    } catch (...) {
    }
}

} // namespace

LiveKitRoom::Private::Private(LiveKitRoom *room, std::unique_ptr<RtcStack> stack)
    : q(room), stack(std::move(stack)), socket(std::make_unique<QWebSocket>()) {
    // Each of these two timers marks one deadline; `pingTimer` is left repeating.
    connectTimer.setSingleShot(true);
    pongTimer.setSingleShot(true);
    // Past these Qt closes the socket, which then ends the room like a server that went away.
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    // Everything below is queued: a handler may end the room and a slot of the room's signals may
    // destroy it, which then never happens inside a call of a timer, the socket or a connection.
    QObject::connect(
        &connectTimer, &QTimer::timeout, q,
        [this] {
            failConnect(QStringLiteral("Le serveur LiveKit ne répond pas (délai de connexion dépassé)."));
        },
        Qt::QueuedConnection);
    QObject::connect(
        &pingTimer, &QTimer::timeout, q, [this] { sendPing(); }, Qt::QueuedConnection);
    QObject::connect(
        &pongTimer, &QTimer::timeout, q, [this] { drop(DisconnectReason::PingTimeout); },
        Qt::QueuedConnection);
    QObject::connect(
        socket.get(), &QWebSocket::binaryMessageReceived, q,
        [this](const QByteArray &data) { onMessage(data); }, Qt::QueuedConnection);
    QObject::connect(
        socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), q,
        [this] { onSocketError(); }, Qt::QueuedConnection);
    QObject::connect(
        socket.get(), &QWebSocket::disconnected, q, [this] { onSocketClosed(); }, Qt::QueuedConnection);
}

// A room destroyed while connecting or connected still tells the server that it leaves; one that
// has already ended has nobody to tell.
LiveKitRoom::Private::~Private() {
    tearDown(state != State::Disconnected);
}

LiveKitRoom::LiveKitRoom(QObject *parent) : LiveKitRoom(RtcStack::create(), parent) {}

LiveKitRoom::LiveKitRoom(std::unique_ptr<RtcStack> stack, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this, std::move(stack))) {}

LiveKitRoom::~LiveKitRoom() = default;

// Checks its input, opens the socket, then waits. The rest happens in handlers: the socket brings
// the join reply, `onJoin` creates both connections, and `onConnectionState` ends the wait once
// the primary one is up. Every failure on the way reaches the caller through `failConnect` or
// `tearDown`, as an exception thrown by the wait.
QCoro::Task<> LiveKitRoom::connectToRoom(QString url, QString token) {
    if (d->used)
        throw AppError(QStringLiteral("Ce salon LiveKit a déjà été utilisé."));
    url = url.trimmed();
    token = token.trimmed();
    if (url.isEmpty())
        throw AppError(QStringLiteral("Adresse du serveur LiveKit manquante."));
    if (token.isEmpty())
        throw AppError(QStringLiteral("Jeton LiveKit manquant."));
    const std::optional<QUrl> signalUrl = LiveKitUrl::signalUrl(url, token);
    if (!signalUrl)
        throw AppError(QStringLiteral("Adresse du serveur LiveKit invalide."));

    // Set after the checks, so a missing or invalid address or token leaves the room usable for
    // another attempt. From here on it is spent, even if the connection fails.
    d->used = true;
    d->token = token;
    d->signalUrl = *signalUrl;
    d->state = State::Connecting;
    d->connecting = std::make_shared<LiveKitPending<void>>();
    // The coroutine keeps its own reference because the handlers take `connecting` out of the room
    // when they end it. After the wait nothing of the room is touched, so the room may be gone by
    // then.
    const std::shared_ptr<LiveKitPending<void>> connecting = d->connecting;
    d->connectTimer.start(d->connectTimeoutMs);
    d->socket->open(QNetworkRequest(*signalUrl));
    LiveKitPending<void>::Wait wait{connecting};
    co_await wait;
}

void LiveKitRoom::disconnectFromRoom() {
    if (d->state == State::Disconnected)
        return;
    const bool wasConnected = d->state == State::Connected;
    // Before the room is connected there is no `disconnected` signal: the caller waiting in
    // `connectToRoom` gets the cancellation as an error instead.
    if (!wasConnected) {
        d->failConnect(QStringLiteral("Connexion au salon LiveKit annulée."));
        return;
    }
    d->tearDown(true);
    d->state = State::Disconnected;
    // Emitted last, since a slot may destroy the room.
    emit disconnected(DisconnectReason::ClientInitiated);
}

LiveKitRoom::State LiveKitRoom::state() const {
    return d->state;
}

std::optional<LiveKitParticipant> LiveKitRoom::localParticipant() const {
    // `onJoin` fills `local` before the audio is up; until then callers see no local participant.
    if (d->state != State::Connected)
        return std::nullopt;
    return d->local;
}

QList<LiveKitParticipant> LiveKitRoom::remoteParticipants() const {
    QList<LiveKitParticipant> all;
    for (const Private::Remote &remote : d->remotes)
        all.append(remote.participant);
    return all;
}

QList<LiveKitSpeaker> LiveKitRoom::activeSpeakers() const {
    return d->speakerList();
}

bool LiveKitRoom::isMicrophoneEnabled() const {
    return d->microphone && d->microphone->enabled() && !d->microphone->stopped();
}

void LiveKitRoom::setConnectTimeoutForTesting(int ms) {
    d->connectTimeoutMs = ms;
}

// ---- signalling ----------------------------------------------------------------------------------

void LiveKitRoom::Private::send(const livekit::SignalRequest &request) {
    // Without an open socket the message is dropped silently, so callers such as a late candidate
    // or ping need no check of their own.
    if (!socket->isValid())
        return;
    std::string bytes;
    request.SerializeToString(&bytes);
    socket->sendBinaryMessage(QByteArray::fromStdString(bytes));
}

void LiveKitRoom::Private::onMessage(const QByteArray &data) {
    // A message queued before the room ended can still be delivered afterwards; it must not revive
    // anything.
    if (state == State::Disconnected)
        return;
    livekit::SignalResponse response;
    if (!response.ParseFromArray(data.constData(), int(data.size())))
        return;
    switch (response.message_case()) {
    case livekit::SignalResponse::kJoin:
        onJoin(response.join());
        break;
    case livekit::SignalResponse::kAnswer:
        // The answer is handed to the waiting `negotiatePublisher`, which resumes later from the
        // event loop. Without a negotiation under way it is ignored, and a second answer to the
        // same wait changes nothing.
        if (publisherAnswer)
            publisherAnswer->succeed(RtcSessionDescription(fromProto(response.answer().type()),
                                                           fromProto(response.answer().sdp())));
        break;
    case livekit::SignalResponse::kOffer:
        // Offers are queued rather than answered here: a connection can take one negotiation at a
        // time, and answering spans several awaits.
        subscriberOffers.append(
            RtcSessionDescription(fromProto(response.offer().type()), fromProto(response.offer().sdp())));
        if (!answering) {
            // A QCoro task starts running at once and goes on after its handle is dropped, so
            // nothing has to hold it. If an answerer is already running, its loop picks the new
            // offer up.
            QCoro::Task<> running = answerSubscriberOffers();
        }
        break;
    case livekit::SignalResponse::kTrickle:
        onTrickle(response.trickle());
        break;
    case livekit::SignalResponse::kUpdate:
        onParticipantUpdate(response.update());
        break;
    case livekit::SignalResponse::kTrackPublished: {
        // The server echoes the client's own track id (`cid`), which finds the matching waiter;
        // the waiter receives the server's id (`sid`). An unknown `cid` is ignored.
        const auto it = publishing.find(fromProto(response.track_published().cid()));
        if (it != publishing.end()) {
            const std::shared_ptr<LiveKitPending<QString>> pending = it->second;
            publishing.erase(it);
            pending->succeed(fromProto(response.track_published().track().sid()));
        }
        break;
    }
    case livekit::SignalResponse::kLeave:
        // The same message means a refusal before the room is connected and an ending after it:
        // the first fails the `connectToRoom` call, the second emits `disconnected`.
        if (state == State::Connecting)
            failConnect(QStringLiteral("Le serveur LiveKit a refusé l'entrée dans le salon."));
        else
            drop(DisconnectReason::ServerLeave);
        break;
    case livekit::SignalResponse::kMute:
        onServerMute(response.mute());
        break;
    case livekit::SignalResponse::kSpeakersChanged:
        onSpeakersChanged(response.speakers_changed());
        break;
    case livekit::SignalResponse::kPong:
    case livekit::SignalResponse::kPongResp:
        // Either kind of reply ends the deadline; the next ping starts a new one.
        pongTimer.stop();
        break;
    default:
        break;
    }
}

void LiveKitRoom::Private::onJoin(const livekit::JoinResponse &join) {
    // `publisher` exists from the first join reply on, so a repeated one cannot replace
    // connections already in use.
    if (state != State::Connecting || publisher)
        return;
    local = participantFrom(join.participant());
    // Whatever the server lists for the local member, he starts here without a microphone and
    // muted.
    local.hasMicrophone = false;
    local.microphoneMuted = true;
    setInitialParticipants(join);

    QJsonArray iceServers;
    for (const livekit::ICEServer &server : join.ice_servers()) {
        QJsonArray urls;
        for (const std::string &url : server.urls())
            urls.append(fromProto(url));
        iceServers.append(QJsonObject{{QStringLiteral("urls"), urls},
                                      {QStringLiteral("username"), fromProto(server.username())},
                                      {QStringLiteral("credential"), fromProto(server.credential())}});
    }
    // Decides which of the two connections `onConnectionState` waits for before the room counts as
    // connected.
    subscriberPrimary = join.subscriber_primary();
    publisher = makeConnection(iceServers, livekit::PUBLISHER);
    subscriber = makeConnection(iceServers, livekit::SUBSCRIBER);

    if (join.ping_interval() > 0) {
        // The server gives seconds, the timers take milliseconds. An interval of 0 means no pings,
        // and then no pong deadline either, as `sendPing` is what starts it.
        pingTimer.start(join.ping_interval() * 1000);
        // The deadline is at least one ping interval: with an interval of 10 and a timeout of 5 it
        // is 10000 ms, with 10 and 15 it is 15000 ms.
        pongTimer.setInterval(std::max(join.ping_timeout(), join.ping_interval()) * 1000);
    }
    if (!subscriberPrimary) {
        // The publisher is the connection that must come up: it needs something to negotiate
        // before any track, the data channel the SDKs open there.
        publisher->createDataChannel(QStringLiteral("_reliable"));
        // Ignoring the failure here loses nothing for an `AppError`: `negotiatePublisher` has by
        // then failed the join itself.
        QCoro::Task<> negotiating = ignoringFailure(negotiatePublisher(std::nullopt));
    }
}

void LiveKitRoom::Private::onTrickle(const livekit::TrickleRequest &trickle) {
    const QJsonObject init =
        QJsonDocument::fromJson(QByteArray::fromStdString(trickle.candidateinit())).object();
    std::optional<QString> mid;
    // Absent or null fields stay unset. Converted blindly they would become an empty media id and
    // index 0, which names the first media section.
    if (init.value(QStringLiteral("sdpMid")).isString())
        mid = init.value(QStringLiteral("sdpMid")).toString();
    std::optional<int> index;
    if (init.value(QStringLiteral("sdpMLineIndex")).isDouble())
        index = init.value(QStringLiteral("sdpMLineIndex")).toInt();
    const RtcIceCandidate candidate(init.value(QStringLiteral("candidate")).toString(), mid, index);
    // Any target other than the publisher is taken as the subscriber.
    const bool toPublisher = trickle.target() == livekit::PUBLISHER;
    RtcPeerConnection *connection = toPublisher ? publisher.get() : subscriber.get();
    if (!connection)
        return;
    // A connection cannot take remote candidates before it has a remote description. Those that
    // come early wait in the list of their connection until `flushCandidates`.
    if (!connection->remoteDescription()) {
        (toPublisher ? heldPublisherCandidates : heldSubscriberCandidates).append(candidate);
        return;
    }
    QCoro::Task<> adding = ignoringFailure(connection->addIceCandidate(candidate));
}

// Called right after a remote description has been set, by `answerSubscriberOffers` and
// `negotiatePublisher`; called earlier it would leave the candidates held.
void LiveKitRoom::Private::flushCandidates(livekit::SignalTarget target) {
    RtcPeerConnection *connection = target == livekit::PUBLISHER ? publisher.get() : subscriber.get();
    QList<RtcIceCandidate> &held =
        target == livekit::PUBLISHER ? heldPublisherCandidates : heldSubscriberCandidates;
    if (!connection || !connection->remoteDescription())
        return;
    // The list is emptied before the first candidate is added, so none is added twice. One refused
    // candidate does not stop the others.
    for (const RtcIceCandidate &candidate : std::exchange(held, {})) {
        QCoro::Task<> adding = ignoringFailure(connection->addIceCandidate(candidate));
    }
}

// The counterpart of `onTrickle`: the same JSON fields, with an unset media id or index left out,
// and the target telling the server which connection the candidate belongs to.
void LiveKitRoom::Private::sendCandidate(livekit::SignalTarget target, const RtcIceCandidate &candidate) {
    QJsonObject init{{QStringLiteral("candidate"), candidate.candidate}};
    if (candidate.sdpMid)
        init.insert(QStringLiteral("sdpMid"), *candidate.sdpMid);
    if (candidate.sdpMLineIndex)
        init.insert(QStringLiteral("sdpMLineIndex"), *candidate.sdpMLineIndex);
    livekit::SignalRequest request;
    request.mutable_trickle()->set_candidateinit(
        QJsonDocument(init).toJson(QJsonDocument::Compact).toStdString());
    request.mutable_trickle()->set_target(target);
    send(request);
}

void LiveKitRoom::Private::sendPing() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Both kinds, as the SDKs send them: older servers know only the first.
    livekit::SignalRequest ping;
    ping.set_ping(now);
    send(ping);
    livekit::SignalRequest pingRequest;
    pingRequest.mutable_ping_req()->set_timestamp(now);
    send(pingRequest);
    // A running deadline is not restarted, so it counts from the first unanswered ping. With pings
    // every 10 s and a deadline of 15 s, silence ends the room 15 s after that ping; restarting at
    // each ping would push the deadline to 25 s, then 35 s, and it would never expire.
    if (!pongTimer.isActive())
        pongTimer.start();
}

void LiveKitRoom::Private::onSocketError() {
    // Once connected, a socket failure is handled through `onSocketClosed` instead.
    if (state != State::Connecting)
        return;
    const QString reason = socket->errorString();
    // The HTTP status is available here only inside Qt's error text: "status code: 403" yields 403
    // and is reported as a refused token, 404 is reported with its number, and a text without a
    // status gives the general message.
    const QRegularExpressionMatch status =
        QRegularExpression(QStringLiteral("status code: (\\d{3})")).match(reason);
    if (status.hasMatch() &&
        (status.captured(1) == QLatin1String("401") || status.captured(1) == QLatin1String("403"))) {
        failConnect(QStringLiteral("Jeton LiveKit refusé par le serveur."));
        return;
    }
    // Qt words a refused upgrade after its own internals, in English; the status is what tells, and
    // Qt's text is only logged.
    if (status.hasMatch()) {
        failConnect(QStringLiteral("Serveur LiveKit injoignable : réponse HTTP %1.").arg(status.captured(1)));
        return;
    }
    // Logged before `failConnect`, whose `tearDown` clears the token and the URL that
    // `withoutSecrets` needs to recognise them in the text.
    qWarning().noquote() << "LiveKit connection failed:" << withoutSecrets(reason);
    failConnect(QStringLiteral("Serveur LiveKit injoignable."));
}

void LiveKitRoom::Private::onSocketClosed() {
    // A close after the join ends the room; if the room has already ended, `drop` does nothing.
    if (state != State::Connecting) {
        drop(DisconnectReason::SignalClosed);
        return;
    }
    // A refused connection may close before its error is signalled.
    if (socket->error() != QAbstractSocket::UnknownSocketError)
        onSocketError();
    else
        failConnect(QStringLiteral("Connexion au serveur LiveKit interrompue."));
}

QString LiveKitRoom::Private::withoutSecrets(const QString &text) const {
    return LiveKitUrl::withoutSecrets(text, token, signalUrl);
}

// The single way a join fails. State other than Connecting returns at once, so when a timeout, a
// socket error and a close all arrive, the first one supplies the message.
void LiveKitRoom::Private::failConnect(const QString &message) {
    if (state != State::Connecting)
        return;
    // Taken out before `tearDown`, which would otherwise fail it with the general closed message
    // and hide the real reason.
    const std::shared_ptr<LiveKitPending<void>> pending = std::exchange(connecting, {});
    // Cleaned before `tearDown`, which clears the token and the URL.
    const QString text = withoutSecrets(message);
    tearDown(socket->isValid());
    state = State::Disconnected;
    if (pending)
        pending->fail(std::make_exception_ptr(AppError(text)));
}

// The end of a connected room that the local member did not ask for. The check on the state makes
// the first reason win, so `disconnected` is emitted once even when a server leave is followed by
// the socket closing.
void LiveKitRoom::Private::drop(DisconnectReason reason) {
    if (state != State::Connected)
        return;
    // A server that stopped answering still hears that the client leaves, if it hears anything.
    tearDown(reason == DisconnectReason::PingTimeout || reason == DisconnectReason::MediaFailed);
    state = State::Disconnected;
    // Nothing of the room may be touched after this: a slot may have destroyed it.
    emit q->disconnected(reason);
}

// Closes everything but leaves `state` to the caller. It may run twice, at the room's end and
// again from the destructor: the second time the lists and waiters are already empty. The
// connections are closed but not deleted, as suspended steps still hold plain pointers to them.
void LiveKitRoom::Private::tearDown(bool leave) {
    connectTimer.stop();
    pingTimer.stop();
    pongTimer.stop();
    // Comes before `abort`, whose `disconnected` signal would otherwise queue an `onSocketClosed`
    // for a room being closed on purpose.
    QObject::disconnect(socket.get(), nullptr, q, nullptr);
    if (leave && socket->isValid()) {
        livekit::SignalRequest request;
        request.mutable_leave()->set_reason(livekit::CLIENT_INITIATED);
        request.mutable_leave()->set_action(livekit::LeaveRequest::DISCONNECT);
        send(request);
        // `abort` discards what has not been written, so the leave message is pushed out first.
        socket->flush();
    }
    socket->abort();
    for (std::unique_ptr<RtcPeerConnection> *connection : {&publisher, &subscriber}) {
        if (*connection)
            (*connection)->close();
    }
    if (microphone)
        microphone->stop();
    heldPublisherCandidates.clear();
    heldSubscriberCandidates.clear();
    subscriberOffers.clear();
    token.clear();
    signalUrl.clear();
    // Every step still waiting gets this error, so no coroutine stays suspended for good. `fail`
    // resumes the waiters from the event loop, not inside this function, so none of them runs
    // while the room is half closed.
    const auto closed = std::make_exception_ptr(AppError(kClosedMessage));
    for (auto &[cid, pending] : std::exchange(publishing, {}))
        pending->fail(closed);
    if (publisherAnswer)
        std::exchange(publisherAnswer, {})->fail(closed);
    if (microphonePublication)
        std::exchange(microphonePublication, {})->fail(closed);
    // Still set here when the room is destroyed during a join; `failConnect` and a successful
    // connection take it out beforehand.
    if (connecting)
        std::exchange(connecting, {})->fail(closed);
}

// ---- connections -------------------------------------------------------------------------------

std::unique_ptr<RtcPeerConnection> LiveKitRoom::Private::makeConnection(const QJsonArray &iceServers,
                                                                        livekit::SignalTarget target) {
    // The caller owns the connection. `target` marks its candidates for the server, and the plain
    // pointer tells `onConnectionState` which of the two reported.
    std::unique_ptr<RtcPeerConnection> connection = stack->createConnection(RtcConfiguration(iceServers));
    RtcPeerConnection *raw = connection.get();
    QObject::connect(
        raw, &RtcPeerConnection::iceCandidate, q,
        [this, target](const RtcIceCandidate &candidate) { sendCandidate(target, candidate); },
        Qt::QueuedConnection);
    QObject::connect(
        raw, &RtcPeerConnection::connectionStateChanged, q,
        [this, raw](RtcConnectionState state) { onConnectionState(raw, state); }, Qt::QueuedConnection);
    return connection;
}

void LiveKitRoom::Private::onConnectionState(RtcPeerConnection *connection,
                                             RtcConnectionState connectionState) {
    RtcPeerConnection *primary = subscriberPrimary ? subscriber.get() : publisher.get();
    // A notification is queued and may come late, so the pointer is only compared with the current
    // connections, not dereferenced.
    if (connection != publisher.get() && connection != subscriber.get())
        return;
    if (connectionState == RtcConnectionState::Connected && connection == primary &&
        state == State::Connecting) {
        connectTimer.stop();
        state = State::Connected;
        // The secrets are dropped as soon as the join is over: in this flow they served to clean
        // the error texts of a failing join.
        token.clear();
        signalUrl.clear();
        // Moved to a local variable before the signal, since a slot of `connected` may destroy the
        // room; the lines after it then use nothing of the room.
        const std::shared_ptr<LiveKitPending<void>> pending = std::exchange(connecting, {});
        emit q->connected();
        if (pending)
            pending->succeed();
        return;
    }
    // Failure counts for either connection, while success counted for the primary one alone:
    // losing the secondary also fails the join or ends the room.
    if (connectionState == RtcConnectionState::Failed) {
        if (state == State::Connecting)
            failConnect(QStringLiteral("Connexion audio au serveur LiveKit impossible."));
        else
            drop(DisconnectReason::MediaFailed);
    }
}

// Answers the queued offers one after the other, in the order they came. `answering` keeps a
// second run from starting while this one is suspended.
QCoro::Task<> LiveKitRoom::Private::answerSubscriberOffers() {
    // The room may be destroyed during any await, and `this` with it. The guard lives in the
    // coroutine itself and is checked after each one, before any member is used.
    QPointer<LiveKitRoom> self(q);
    answering = true;
    // Checked anew each round: offers that arrived during the awaits are taken too, and a
    // `tearDown` that cleared the list ends the loop.
    while (!subscriberOffers.isEmpty() && subscriber) {
        const RtcSessionDescription offer = subscriberOffers.takeFirst();
        RtcPeerConnection *connection = subscriber.get();
        try {
            co_await connection->setRemoteDescription(offer);
            if (!self)
                co_return;
            // The offer is the remote description that the held candidates were waiting for.
            flushCandidates(livekit::SUBSCRIBER);
            const RtcSessionDescription answer = co_await connection->createAnswer();
            if (!self)
                co_return;
            co_await connection->setLocalDescription(answer);
            if (!self)
                co_return;
            livekit::SignalRequest request;
            request.mutable_answer()->set_type("answer");
            request.mutable_answer()->set_sdp(answer.sdp.toStdString());
            send(request);
        } catch (const std::exception &) {
            // A refused offer leaves the connection as it was; the server offers again on its
            // next change. A closed room ends here.
            if (!self)
                co_return;
        }
    }
    // The early returns skip this because the room, and the flag with it, no longer exists there.
    answering = false;
}

// Runs one offer and answer exchange for the publisher, with the caller's offer or one made here.
// It completes when the server's answer is applied and throws otherwise, also when the room has
// gone, so a caller does not take an abandoned negotiation for a finished one.
QCoro::Task<> LiveKitRoom::Private::negotiatePublisher(std::optional<RtcSessionDescription> offer) {
    QPointer<LiveKitRoom> self(q);
    RtcPeerConnection *connection = publisher.get();
    if (!connection)
        throw AppError(kClosedMessage);
    try {
        if (!offer) {
            const RtcSessionDescription made = co_await connection->createOffer(RtcOfferOptions(false));
            if (!self)
                throw AppError(kClosedMessage);
            offer = made;
        }
        co_await connection->setLocalDescription(*offer);
        if (!self)
            throw AppError(kClosedMessage);
        const auto answer = std::make_shared<LiveKitPending<RtcSessionDescription>>();
        // Stored before the offer is sent, so that `onMessage` finds the waiter when the answer
        // comes.
        publisherAnswer = answer;
        failAfter(q, answer, kPublishTimeoutMs,
                  QStringLiteral("Le serveur LiveKit n'a pas répondu à l'offre audio."));
        livekit::SignalRequest request;
        request.mutable_offer()->set_type("offer");
        request.mutable_offer()->set_sdp(offer->sdp.toStdString());
        send(request);
        LiveKitPending<RtcSessionDescription>::Wait wait{answer};
        // Ends with the server's answer, with the time-out's error, or with the closed message
        // from `tearDown`, whichever comes first.
        const RtcSessionDescription received = co_await wait;
        if (!self)
            throw AppError(kClosedMessage);
        co_await connection->setRemoteDescription(received);
        if (!self)
            throw AppError(kClosedMessage);
        // Candidates for the publisher that overtook the answer can be added now.
        flushCandidates(livekit::PUBLISHER);
    } catch (const AppError &error) {
        // During the join a failed negotiation fails the whole connection; later it concerns the
        // caller alone and the room stays. `self` is tested first because `state` is gone with the
        // room.
        if (self && state == State::Connecting)
            failConnect(error.message());
        throw;
    }
}
