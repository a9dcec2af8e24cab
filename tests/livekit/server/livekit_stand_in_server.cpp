/*
 * Serves LiveKit's signalling and media to local clients from one TCP port. A new connection's
 * HTTP request is peeked at: refusals and validations are answered on the spot, and a good
 * signalling request goes to the WebSocket server, after which it becomes a session. A session has
 * two peer connections: its client's media arrives on the publisher one and is relayed to the
 * other sessions of the room on their subscriber ones. The server's list of sessions is the shared
 * state; a room is just the sessions that carry its name, and remove() takes a session out and
 * tells the rest. Two timers report speakers and drop silent clients. While m_frozen is set, the
 * timers do nothing, incoming messages are ignored and the sessions' replies are discarded.
 */
#include "livekit_stand_in_server.h"

#include "livekit_rtc.pb.h"
#include "voice/rtc/rtc_stack.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <cmath>

namespace {

/// −35 dBov, LiveKit's default threshold of an active speaker, as a linear level.
constexpr double kActiveSpeakerLevel = 0.0178;
/// How much a speaker's level must move before the others are told again.
constexpr double kSpeakerLevelStep = 0.05;

QString randomId(const char *prefix) {
    // Leaves out I, O, l, 0 and 1, which are easily misread in a log. The size used below is one
    // less than sizeof, which also counts the closing zero.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString id = QString::fromLatin1(prefix);
    for (int i = 0; i < 12; ++i)
        id.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]));
    return id;
}

std::string text(const QString &value) {
    return value.toStdString();
}

QString text(const std::string &value) {
    return QString::fromStdString(value);
}

/// The query items of a request target ("/rtc?access_token=…").
QUrlQuery queryOf(const QUrl &url) {
    // The query stays encoded while it is split, so an escaped "&" or "=" inside a value does not
    // cut it in two; tokenOf decodes the single value afterwards.
    return QUrlQuery(url.query(QUrl::FullyEncoded));
}

QString tokenOf(const QUrl &url) {
    return queryOf(url).queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
}

bool isSignalPath(const QString &path) {
    return path == QLatin1String("/rtc") || path == QLatin1String("/rtc/");
}

// For steps whose failure must not matter, such as adding a candidate. The step is taken by value
// so that the coroutine owns it. QCoro starts a task at once and lets it run on when its Task
// object is dropped, which is why callers can keep the result in a local that ends straight away.
QCoro::Task<> ignoringFailure(QCoro::Task<> step) {
    try {
        co_await std::move(step);
    } catch (...) {
    }
}

} // namespace

/// One participant's signalling socket and its two connections.
class StandInLiveKitSession : public QObject {
public:
    // `received` becomes null by itself when the remote stream is destroyed, so check it before
    // use. `speaking` and `level` are what the room was last told, not the latest measurement.
    struct Track {
        livekit::TrackInfo info;
        QPointer<RtcRemoteStream> received;
        bool speaking = false;
        double level = 0.0;
    };

    // The caller still has to add the session to the server's list and send the join. Nothing else
    // may be sent before that.
    StandInLiveKitSession(LiveKitStandInServer *server, QWebSocket *socket, LiveKitToken::Claims claims)
        : server(server), socket(socket), sid(randomId("PA_")), identity(claims.identity), name(claims.name),
          room(claims.room), joinedAt(QDateTime::currentSecsSinceEpoch()) {
        // The socket now belongs to the session and is destroyed with it.
        socket->setParent(this);
        // Started here so that the silence check has a valid time even for a client that never
        // sends anything.
        heard.start();
        publisher = server->m_stack->createConnection(RtcConfiguration());
        subscriber = server->m_stack->createConnection(RtcConfiguration());
        connect(publisher.get(), &RtcPeerConnection::iceCandidate, this,
                [this](const RtcIceCandidate &c) { sendCandidate(livekit::PUBLISHER, c); });
        connect(subscriber.get(), &RtcPeerConnection::iceCandidate, this,
                [this](const RtcIceCandidate &c) { sendCandidate(livekit::SUBSCRIBER, c); });
        connect(publisher.get(), &RtcPeerConnection::trackAdded, this,
                [this](RtcRemoteStream *stream) { onTrackReceived(stream); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray &data) { onMessage(data); });
        // The constructor's parameter hides the member of the same name and is not captured, hence
        // this->server.
        connect(socket, &QWebSocket::disconnected, this, [this] { this->server->remove(this); });
        // The server's own data channels on the subscriber connection, as LiveKit opens them.
        subscriber->createDataChannel(QStringLiteral("_reliable"));
        subscriber->createDataChannel(QStringLiteral("_lossy"));
    }

    ~StandInLiveKitSession() override { close(); }

    // Ends the media only; the socket is left to the server. It runs in remove() and again in the
    // destructor, so it has to bear being called twice.
    void close() {
        if (publisher)
            publisher->close();
        if (subscriber)
            subscriber->close();
        for (const auto &relay : relays)
            relay->stop();
    }

    // Builds a fresh snapshot for each message. Anything that changes its content has to raise
    // `version` before the broadcast, as onTrackReceived and setMuted do.
    livekit::ParticipantInfo
    info(livekit::ParticipantInfo::State state = livekit::ParticipantInfo::ACTIVE) const {
        livekit::ParticipantInfo info;
        info.set_sid(text(sid));
        info.set_identity(text(identity));
        info.set_name(text(name));
        info.set_state(state);
        info.set_joined_at(joinedAt);
        info.set_joined_at_ms(joinedAt * 1000);
        info.set_version(version);
        // Turns true with the first published track; one that is merely announced does not count.
        info.set_is_publisher(!published.empty());
        livekit::ParticipantPermission *permission = info.mutable_permission();
        permission->set_can_subscribe(true);
        permission->set_can_publish(true);
        permission->set_can_publish_data(true);
        for (const Track &track : published)
            *info.add_tracks() = track.info;
        return info;
    }

    // Messages are dropped, not queued, while the server is frozen or once the socket is no longer
    // open. Late callbacks of the peer connections can therefore call this without checking first.
    void send(const livekit::SignalResponse &response) {
        if (server->m_frozen || !socket->isValid())
            return;
        std::string bytes;
        response.SerializeToString(&bytes);
        socket->sendBinaryMessage(QByteArray::fromStdString(bytes));
    }

    // Must be the first message on the socket. `others` must not contain this session, which is
    // why the count adds one for it.
    void sendJoin(const QList<StandInLiveKitSession *> &others,
                  const QList<livekit::ParticipantInfo> &injected) {
        livekit::SignalResponse response;
        livekit::JoinResponse *join = response.mutable_join();
        // Derived from the room name, so everyone who joins the same room of this server is given
        // the same room sid without storing it.
        join->mutable_room()->set_sid(text(QStringLiteral("RM_") + QString::number(qHash(room), 36)));
        join->mutable_room()->set_name(text(room));
        join->mutable_room()->set_num_participants(uint32_t(others.size() + 1));
        *join->mutable_participant() = info(livekit::ParticipantInfo::JOINED);
        for (const StandInLiveKitSession *other : others)
            *join->add_other_participants() = other->info();
        for (const livekit::ParticipantInfo &info : injected)
            *join->add_other_participants() = info;
        join->set_server_version("1.8.0");
        // An entry is a list of URLs in one string, a username and a credential. {"stun:a stun:b"}
        // gives two URLs with an empty username and credential, because value() returns an empty
        // string for a missing item.
        for (const QStringList &entry : server->m_settings.iceServers) {
            livekit::ICEServer *ice = join->add_ice_servers();
            for (const QString &url : entry.value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                ice->add_urls(text(url));
            ice->set_username(text(entry.value(1)));
            ice->set_credential(text(entry.value(2)));
        }
        join->set_subscriber_primary(server->m_settings.subscriberPrimary);
        join->set_ping_interval(server->m_settings.pingInterval);
        join->set_ping_timeout(server->m_settings.pingTimeout);
        join->mutable_server_info()->set_version("1.8.0");
        join->mutable_server_info()->set_protocol(16);
        join->mutable_server_info()->set_node_id("zvr-stand-in");
        send(response);
    }

    /// Forwards another participant's track on the subscriber connection, named as LiveKit names
    /// it (stream "<participant sid>|<track sid>"), and offers again.
    void subscribe(const StandInLiveKitSession &from, const Track &track) {
        // The sender's stream may have gone already; then nothing is added and no offer is made.
        if (!track.received)
            return;
        std::unique_ptr<RtcLocalStream> relay =
            server->m_stack->relay(*track.received, from.sid + QLatin1Char('|') + text(track.info.sid()));
        subscriber->addTrack(*relay);
        // The session owns the relay from here on: it has to live as long as the connection sends
        // from it, and close() stops it.
        relays.push_back(std::move(relay));
        offerSubscriber();
    }

    // Only one offer may be open at a time. Requests made meanwhile are merged into one flag: with
    // three tracks to forward at a join, the first starts an offer and the other two set
    // offerAgain, so a single second offer covers both. A client that does not answer gets no
    // further offer.
    void offerSubscriber() {
        if (offering) {
            offerAgain = true;
            return;
        }
        QCoro::Task<> running = ignoringFailure(runSubscriberOffer());
    }

    QCoro::Task<> runSubscriberOffer() {
        // The session can be deleted during any wait below. A member may be touched after a
        // co_await only once this pointer has been checked.
        QPointer<StandInLiveKitSession> self(this);
        // Set before the first wait, so that an offerSubscriber() call that comes in during it
        // sees an offer under way.
        offering = true;
        RtcPeerConnection *connection = subscriber.get();
        const RtcSessionDescription offer = co_await connection->createOffer(RtcOfferOptions(false));
        if (!self)
            co_return;
        // The description is applied locally before it is sent, so the client's answer finds the
        // connection expecting one.
        co_await connection->setLocalDescription(offer);
        if (!self)
            co_return;
        livekit::SignalResponse response;
        response.mutable_offer()->set_type("offer");
        response.mutable_offer()->set_sdp(text(offer.sdp));
        send(response);
        // The answer ends this offer (onAnswer).
    }

    // Taken by value: the caller passes a temporary that is gone by the time the coroutine
    // resumes. An answer that cannot be applied still ends the offer, or later tracks would wait
    // for ever.
    QCoro::Task<> onAnswer(RtcSessionDescription answer) {
        QPointer<StandInLiveKitSession> self(this);
        try {
            co_await subscriber->setRemoteDescription(answer);
        } catch (...) {
        }
        if (!self)
            co_return;
        // Candidates that overtook the answer can be added now that there is a remote description.
        flush(*subscriber, heldSubscriber);
        // Cleared before the call below, which would otherwise only set offerAgain once more.
        offering = false;
        if (std::exchange(offerAgain, false))
            offerSubscriber();
    }

    // Works through the queued offers one by one, so that two negotiations never overlap on the
    // publisher connection. onMessage starts it only when `answering` is false; an offer that
    // arrives during a wait is queued and picked up by the running loop.
    QCoro::Task<> answerPublisher() {
        QPointer<StandInLiveKitSession> self(this);
        answering = true;
        while (self && !publisherOffers.isEmpty()) {
            const RtcSessionDescription offer = publisherOffers.takeFirst();
            // An offer that fails gets no answer, and the loop goes on to the next one. The
            // session may also have gone when a step throws, so the catch block checks `self` as
            // well.
            try {
                co_await publisher->setRemoteDescription(offer);
                if (!self)
                    co_return;
                // After the remote description, which candidates need, and before the answer, so
                // connecting can begin early.
                flush(*publisher, heldPublisher);
                const RtcSessionDescription answer = co_await publisher->createAnswer();
                if (!self)
                    co_return;
                co_await publisher->setLocalDescription(answer);
                if (!self)
                    co_return;
                livekit::SignalResponse response;
                response.mutable_answer()->set_type("answer");
                response.mutable_answer()->set_sdp(text(answer.sdp));
                send(response);
            } catch (...) {
                if (!self)
                    co_return;
            }
        }
        answering = false;
    }

    void onMessage(const QByteArray &data) {
        if (server->m_frozen)
            return;
        // Any binary message proves that the client is alive, even one that does not parse; pings
        // are not special here.
        heard.restart();
        livekit::SignalRequest request;
        if (!request.ParseFromArray(data.constData(), int(data.size())))
            return;
        switch (request.message_case()) {
        case livekit::SignalRequest::kOffer:
            publisherOffers.append(
                RtcSessionDescription(text(request.offer().type()), text(request.offer().sdp())));
            if (!answering) {
                // The local only receives the task; the coroutine goes on after the block ends.
                QCoro::Task<> running = answerPublisher();
            }
            break;
        case livekit::SignalRequest::kAnswer: {
            QCoro::Task<> running =
                onAnswer(RtcSessionDescription(text(request.answer().type()), text(request.answer().sdp())));
            break;
        }
        case livekit::SignalRequest::kTrickle:
            onTrickle(request.trickle());
            break;
        case livekit::SignalRequest::kAddTrack:
            onAddTrack(request.add_track());
            break;
        case livekit::SignalRequest::kMute:
            onMute(request.mute());
            break;
        case livekit::SignalRequest::kLeave:
            // The session is deleted later, from the event loop, so returning through this method
            // is still valid.
            server->remove(this);
            break;
        case livekit::SignalRequest::kPing: {
            livekit::SignalResponse response;
            // A plain pong carries the server's time in milliseconds; the number in the ping is
            // ignored.
            response.set_pong(QDateTime::currentMSecsSinceEpoch());
            send(response);
            break;
        }
        case livekit::SignalRequest::kPingReq: {
            livekit::SignalResponse response;
            // The client's own timestamp goes back to it, so it can work out the round trip
            // without comparing clocks.
            response.mutable_pong_resp()->set_last_ping_timestamp(request.ping_req().timestamp());
            response.mutable_pong_resp()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
            send(response);
            break;
        }
        default:
            break; // subscription settings and the like change nothing for audio
        }
    }

    void onTrickle(const livekit::TrickleRequest &trickle) {
        const QJsonObject init =
            QJsonDocument::fromJson(QByteArray::fromStdString(trickle.candidateinit())).object();
        // A field that is missing or of another type stays unset, which keeps "no index" apart
        // from index 0.
        std::optional<QString> mid;
        if (init.value(QStringLiteral("sdpMid")).isString())
            mid = init.value(QStringLiteral("sdpMid")).toString();
        std::optional<int> index;
        if (init.value(QStringLiteral("sdpMLineIndex")).isDouble())
            index = init.value(QStringLiteral("sdpMLineIndex")).toInt();
        const RtcIceCandidate candidate(init.value(QStringLiteral("candidate")).toString(), mid, index);
        const bool toPublisher = trickle.target() == livekit::PUBLISHER;
        RtcPeerConnection &connection = toPublisher ? *publisher : *subscriber;
        // Trickled candidates can arrive before the description they belong to. They are kept per
        // connection until answerPublisher or onAnswer has applied it and calls flush().
        if (!connection.remoteDescription()) {
            (toPublisher ? heldPublisher : heldSubscriber).append(candidate);
            return;
        }
        QCoro::Task<> adding = ignoringFailure(connection.addIceCandidate(candidate));
    }

    static void flush(RtcPeerConnection &connection, QList<RtcIceCandidate> &held) {
        // The held list is emptied before the first candidate is added, so none is added twice,
        // and one that is held meanwhile goes into the new list.
        for (const RtcIceCandidate &candidate : std::exchange(held, {})) {
            QCoro::Task<> adding = ignoringFailure(connection.addIceCandidate(candidate));
        }
    }

    // Writes the optional fields only when they are set, the counterpart of how onTrickle reads
    // them. The target tells the client which of its two connections the candidate is for.
    void sendCandidate(livekit::SignalTarget target, const RtcIceCandidate &candidate) {
        QJsonObject init{{QStringLiteral("candidate"), candidate.candidate}};
        if (candidate.sdpMid)
            init.insert(QStringLiteral("sdpMid"), *candidate.sdpMid);
        if (candidate.sdpMLineIndex)
            init.insert(QStringLiteral("sdpMLineIndex"), *candidate.sdpMLineIndex);
        livekit::SignalResponse response;
        response.mutable_trickle()->set_candidateinit(
            QJsonDocument(init).toJson(QJsonDocument::Compact).toStdString());
        response.mutable_trickle()->set_target(target);
        send(response);
    }

    void onAddTrack(const livekit::AddTrackRequest &add) {
        const QString cid = text(add.cid());
        // A cid that is still waiting for its media is not announced twice; the repeat gets no
        // reply. Once the track is published its cid leaves `announced`.
        if (cid.isEmpty() || announced.contains(cid))
            return;
        Track track;
        // The cid is the client's own name for the track. The room knows it by this sid, which
        // mute requests and relayed stream names use as well.
        track.info.set_sid(text(randomId("TR_")));
        track.info.set_type(add.type());
        track.info.set_name(add.name());
        track.info.set_muted(add.muted());
        track.info.set_source(add.source());
        track.info.set_disable_dtx(add.disable_dtx());
        track.info.set_mime_type("audio/opus");
        track.info.set_stream(add.stream());
        // Must come before the search through `unclaimed`, because onTrackReceived looks the cid
        // up here.
        announced.insert(cid, track);
        livekit::SignalResponse response;
        response.mutable_track_published()->set_cid(text(cid));
        *response.mutable_track_published()->mutable_track() = track.info;
        send(response);
        // The media may have come first.
        for (const QPointer<RtcRemoteStream> &stream : std::as_const(unclaimed)) {
            if (stream && stream->trackId() == cid) {
                unclaimed.removeAll(stream);
                onTrackReceived(stream);
                break;
            }
        }
    }

    /// Media arrived on the publisher connection: published when its cid was announced.
    void onTrackReceived(RtcRemoteStream *stream) {
        const auto it = announced.find(stream->trackId());
        if (it == announced.end()) {
            // Without an announcement the media is only remembered: nobody is told of it and
            // nothing is relayed. The entry is a QPointer because the stream may end before it is
            // announced.
            unclaimed.append(stream);
            return;
        }
        // Copied first, since erasing makes the iterator invalid.
        Track track = it.value();
        announced.erase(it);
        track.received = stream;
        // The mid is known only now, from the negotiated media, so the TrackPublished reply to the
        // client goes without it.
        track.info.set_mid(text(stream->mid()));
        published.push_back(track);
        ++version;
        // The room hears of the track before it is relayed. The relayed stream is named after the
        // track's sid, so the others must already know that sid when their new offer comes. The
        // publisher gets the update too.
        server->broadcast(room, info());
        for (StandInLiveKitSession *other : server->roomOf(room)) {
            if (other != this)
                other->subscribe(*this, published.back());
        }
    }

    void onMute(const livekit::MuteTrackRequest &mute) {
        // A published track changes for the whole room. One that is only announced is unknown to
        // the others, so its flag is just stored and goes out when it is published.
        for (Track &track : published) {
            if (track.info.sid() == mute.sid()) {
                setMuted(track, mute.muted());
                return;
            }
        }
        for (Track &track : announced) {
            if (track.info.sid() == mute.sid())
                track.info.set_muted(mute.muted());
        }
    }

    void setMuted(Track &track, bool muted) {
        // Repeating the current state raises no version and sends no update.
        if (track.info.muted() == muted)
            return;
        track.info.set_muted(muted);
        ++version;
        server->broadcast(room, info());
    }

    LiveKitStandInServer *server;
    QWebSocket *socket;
    const QString sid;
    const QString identity;
    const QString name;
    const QString room;
    const qint64 joinedAt;
    // Lets clients tell a newer description of this participant from an older one.
    quint32 version = 1;
    // Time since the client's last message; onSilenceCheck compares it with the ping timeout.
    QElapsedTimer heard;
    std::unique_ptr<RtcPeerConnection> publisher;
    std::unique_ptr<RtcPeerConnection> subscriber;
    // Candidates of the client for each connection, kept while that connection has no remote
    // description.
    QList<RtcIceCandidate> heldPublisher;
    QList<RtcIceCandidate> heldSubscriber;
    QList<RtcSessionDescription> publisherOffers;
    bool answering = false;
    // True from the start of an offer until its answer has been handled, not just until it is
    // sent.
    bool offering = false;
    bool offerAgain = false;
    QHash<QString, Track> announced; ///< by cid, until their media arrives
    // Media on the publisher connection whose cid was not announced when it arrived.
    QList<QPointer<RtcRemoteStream>> unclaimed;
    std::vector<Track> published;
    std::vector<std::unique_ptr<RtcLocalStream>> relays;
};

// ---- the server ----------------------------------------------------------------------------------

LiveKitStandInServer::LiveKitStandInServer(std::unique_ptr<RtcStack> stack, LiveKitStandInSettings settings,
                                           QObject *parent)
    : QObject(parent), m_stack(std::move(stack)), m_settings(std::move(settings)),
      m_webSockets(QStringLiteral("zvr-livekit-stand-in"), QWebSocketServer::NonSecureMode) {
    // Only m_tcp listens. The WebSocket server is handed single sockets once their request has
    // been checked, so both kinds of request share one port.
    connect(&m_tcp, &QTcpServer::newConnection, this, &LiveKitStandInServer::onTcpConnection);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &LiveKitStandInServer::onUpgraded);
    connect(&m_speakerTimer, &QTimer::timeout, this, &LiveKitStandInServer::onSpeakerTick);
    connect(&m_silenceTimer, &QTimer::timeout, this, &LiveKitStandInServer::onSilenceCheck);
    m_speakerTimer.start(m_settings.speakerIntervalMs);
    // Looking every 250 ms means that a silent client is noticed about a quarter of a second after
    // its timeout at the latest, as long as the event loop is free.
    m_silenceTimer.start(250);
}

LiveKitStandInServer::~LiveKitStandInServer() {
    // The list is emptied first, so whatever reaches the server while the sessions go finds no
    // members.
    const QList<StandInLiveKitSession *> sessions = std::exchange(m_sessions, {});
    for (StandInLiveKitSession *session : sessions) {
        // Aborting makes the socket report its disconnection, which would call remove() on a
        // server that is being destroyed. No one is told that the participants left.
        session->socket->disconnect(session);
        session->socket->abort();
        delete session;
    }
}

bool LiveKitStandInServer::listen() {
    // Port 0 lets the system choose a free one, so several servers can run side by side. url() is
    // useful only after this has succeeded.
    return m_tcp.listen(QHostAddress::LocalHost, 0);
}

QString LiveKitStandInServer::url() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_tcp.serverPort());
}

QString LiveKitStandInServer::token(const QString &identity, const QString &name, const QString &room,
                                    int validForSeconds) const {
    return LiveKitToken::mint(m_settings.apiKey, m_settings.apiSecret,
                              LiveKitToken::Claims{identity, name, room}, validForSeconds);
}

QStringList LiveKitStandInServer::identities(const QString &room) const {
    QStringList all;
    for (const StandInLiveKitSession *session : roomOf(room))
        all.append(session->identity);
    return all;
}

// Mutes on the server's authority: the participant is told to mute, then the room sees the new
// state. It stops at the first microphone track and returns false when the identity or such a
// track is not in the room. If the track already has that state, the request is still sent but no
// update follows.
bool LiveKitStandInServer::muteMicrophone(const QString &room, const QString &identity, bool muted) {
    for (StandInLiveKitSession *session : roomOf(room)) {
        if (session->identity != identity)
            continue;
        for (StandInLiveKitSession::Track &track : session->published) {
            if (track.info.source() != livekit::MICROPHONE)
                continue;
            livekit::SignalResponse response;
            response.mutable_mute()->set_sid(track.info.sid());
            response.mutable_mute()->set_muted(muted);
            session->send(response);
            session->setMuted(track, muted);
            return true;
        }
    }
    return false;
}

// An injected participant exists only as an entry in m_injected, without a socket or media. Its
// departure carries version 2 so that it counts as newer than the version 1 sent before. An empty
// microphoneSid means that it has no track.
livekit::ParticipantInfo LiveKitStandInServer::injectedInfo(const Injected &injected, bool left) const {
    livekit::ParticipantInfo info;
    info.set_sid(text(injected.sid));
    info.set_identity(text(injected.identity));
    info.set_name(text(injected.name));
    info.set_state(left ? livekit::ParticipantInfo::DISCONNECTED : livekit::ParticipantInfo::ACTIVE);
    info.set_version(left ? 2 : 1);
    if (!injected.microphoneSid.isEmpty()) {
        livekit::TrackInfo *track = info.add_tracks();
        track->set_sid(text(injected.microphoneSid));
        track->set_type(livekit::AUDIO);
        track->set_source(livekit::MICROPHONE);
        track->set_name("microphone");
        track->set_mime_type("audio/opus");
    }
    return info;
}

void LiveKitStandInServer::injectParticipant(const QString &room, const QString &identity,
                                             const QString &name, bool microphone) {
    const Injected injected{room, randomId("PA_"), identity, name, microphone ? randomId("TR_") : QString()};
    // Kept in the list so that clients who join later find it in their join response. identities()
    // does not include it, as that reads only real sessions.
    m_injected.append(injected);
    broadcast(room, injectedInfo(injected, false));
}

void LiveKitStandInServer::removeInjectedParticipant(const QString &room, const QString &identity) {
    for (qsizetype i = 0; i < m_injected.size(); ++i) {
        if (m_injected.at(i).room == room && m_injected.at(i).identity == identity) {
            // Copied out of the list because the departure message is built from it afterwards.
            // The loop ends here, as the positions behind `i` have shifted.
            const Injected gone = m_injected.takeAt(i);
            broadcast(room, injectedInfo(gone, true));
            return;
        }
    }
}

// Sends exactly the given changes, in one message and without looking at the audio, and leaves the
// state that onSpeakerTick compares with as it was.
void LiveKitStandInServer::sendSpeakerChanges(const QString &room,
                                              const QList<LiveKitStandInSpeaker> &changes) {
    livekit::SignalResponse response;
    const QList<StandInLiveKitSession *> members = roomOf(room);
    for (const LiveKitStandInSpeaker &change : changes) {
        // An identity that is in neither list keeps this sid, so clients can be sent a speaker
        // they do not know. When both lists have the identity, the injected one wins.
        QString sid = QStringLiteral("PA_unknown");
        for (const StandInLiveKitSession *session : members) {
            if (session->identity == change.identity)
                sid = session->sid;
        }
        for (const Injected &injected : std::as_const(m_injected)) {
            if (injected.room == room && injected.identity == change.identity)
                sid = injected.sid;
        }
        livekit::SpeakerInfo *speaker = response.mutable_speakers_changed()->add_speakers();
        speaker->set_sid(text(sid));
        speaker->set_level(float(change.level));
        speaker->set_active(change.active);
    }
    for (StandInLiveKitSession *session : members)
        session->send(response);
}

// Goes round the session's send(), so the bytes need not be a valid message and leave even while
// the server is frozen. The frame size splits a message: 10 bytes with a limit of 4 go out as
// frames of 4, 4 and 2. The limit stays in force for what the socket sends later.
void LiveKitStandInServer::sendRaw(const QString &room, const QByteArray &bytes, quint64 frameBytes) {
    for (StandInLiveKitSession *session : roomOf(room)) {
        session->socket->setOutgoingFrameSize(frameBytes);
        session->socket->sendBinaryMessage(bytes);
    }
}

void LiveKitStandInServer::closeAll() {
    for (StandInLiveKitSession *session : std::as_const(m_sessions))
        session->socket->abort();
}

// Returns a list of its own, in order of joining, so callers can remove sessions while they go
// through it.
QList<StandInLiveKitSession *> LiveKitStandInServer::roomOf(const QString &room) const {
    QList<StandInLiveKitSession *> members;
    for (StandInLiveKitSession *session : m_sessions) {
        if (session->room == room)
            members.append(session);
    }
    return members;
}

// Reaches everyone in the room, including the participant described if it is still in the list.
void LiveKitStandInServer::broadcast(const QString &room, const livekit::ParticipantInfo &info) {
    livekit::SignalResponse response;
    *response.mutable_update()->add_participants() = info;
    for (StandInLiveKitSession *session : roomOf(room))
        session->send(response);
}

/// Reads the HTTP request of a new connection without taking it from the socket: a signalling
/// request with a good token goes on to the WebSocket server, which reads it again; anything else is
/// answered here, as LiveKit answers it (401 for a bad token, the validation route the SDKs ask
/// after a refused upgrade).
void LiveKitStandInServer::onTcpConnection() {
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        // For requests answered here. The connection is undone below when the socket moves on to
        // the WebSocket server.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // The head may arrive in pieces. Each readyRead looks at everything from the start
            // again, and nothing is consumed until the blank line is there. A head that fills 16
            // KiB without one ends the connection.
            const QByteArray head = socket->peek(16 * 1024);
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (head.size() >= 16 * 1024)
                    socket->abort();
                return;
            }
            // "GET /rtc HTTP/1.1" gives the method, the target and the version. value() returns an
            // empty array for a missing part, so a malformed line ends in one of the refusals
            // below.
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const QUrl target = QUrl(QString::fromLatin1(requestLine.value(1)));
            const bool tokenGood =
                LiveKitToken::verify(tokenOf(target), m_settings.apiKey, m_settings.apiSecret).has_value();
            const auto answer = [this, socket](const QByteArray &status, const QByteArray &body) {
                // Stops this handler, so that further bytes from the client do not cause a second
                // answer.
                socket->disconnect(this);
                socket->readAll();
                socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                // Closes only after the written answer has gone out, unlike abort().
                socket->disconnectFromHost();
            };
            // The order decides the status. The validation path is no signalling path, so it has
            // to be tested before the 404, and an unknown path gives 404 whatever its token.
            if (requestLine.value(0) != "GET") {
                answer("405 Method Not Allowed", "method not allowed");
            } else if (target.path() == QLatin1String("/rtc/validate")) {
                answer(tokenGood ? "200 OK" : "401 Unauthorized", tokenGood ? "success" : "invalid token");
            } else if (!isSignalPath(target.path())) {
                answer("404 Not Found", "not found");
            } else if (!tokenGood) {
                answer("401 Unauthorized", "invalid token");
            } else {
                // From here on the WebSocket server does the reading, and the peeked request is
                // still in the socket for it. Left connected, this handler would run alongside it.
                socket->disconnect(this);
                QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                m_webSockets.handleConnection(socket);
            }
        });
    }
}

void LiveKitStandInServer::onUpgraded() {
    while (QWebSocket *socket = m_webSockets.nextPendingConnection()) {
        // Only the request itself passes through the WebSocket server, so the claims are read from
        // its token again. No session has adopted the socket yet, so a failure has to dispose of
        // it here.
        const std::optional<LiveKitToken::Claims> claims =
            LiveKitToken::verify(tokenOf(socket->requestUrl()), m_settings.apiKey, m_settings.apiSecret);
        if (!claims) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // One identity once per room: a second connection takes the place of the first.
        for (StandInLiveKitSession *session : roomOf(claims->room)) {
            if (session->identity == claims->identity)
                remove(session);
        }
        auto *session = new StandInLiveKitSession(this, socket, *claims);
        // Taken after a replaced session has left and before the new one is added, so it holds
        // neither.
        const QList<StandInLiveKitSession *> others = roomOf(claims->room);
        m_sessions.append(session);
        QList<livekit::ParticipantInfo> present;
        for (const Injected &injected : std::as_const(m_injected)) {
            if (injected.room == claims->room)
                present.append(injectedInfo(injected, false));
        }
        // The join goes first, as the client needs it before any update; the broadcast that
        // follows reaches the new session as well.
        session->sendJoin(others, present);
        broadcast(claims->room, session->info());
        for (StandInLiveKitSession *other : others) {
            for (const StandInLiveKitSession::Track &track : other->published)
                session->subscribe(*other, track);
        }
        // Each relayed track has already asked for an offer. Without one, this makes the offer for
        // the data channels. The relays are what is tested, since a published track whose stream
        // has gone does not create one.
        if (session->relays.empty())
            session->offerSubscriber();
        // Emitted last, so a handler finds the session listed and its join sent.
        emit participantJoined(claims->room, claims->identity);
    }
}

void LiveKitStandInServer::remove(StandInLiveKitSession *session) {
    // A leave request, a lost socket, silence and a replacement all end here, and more than one
    // can hit the same session. Only the first finds it in the list; the rest do nothing.
    if (!m_sessions.removeOne(session))
        return;
    // Closing the socket below would otherwise report the disconnection back to a session that is
    // already leaving.
    session->socket->disconnect(session);
    session->close();
    if (session->socket->isValid())
        session->socket->close();
    livekit::SignalResponse response;
    *response.mutable_update()->add_participants() = session->info(livekit::ParticipantInfo::DISCONNECTED);
    // The session is out of the list by now, so only those who stay are told.
    for (StandInLiveKitSession *other : roomOf(session->room))
        other->send(response);
    emit participantLeft(session->room, session->identity);
    // Not deleted at once, because the call may come from the session's own onMessage or from a
    // signal of its socket.
    session->deleteLater();
}

void LiveKitStandInServer::onSilenceCheck() {
    if (m_frozen)
        return;
    // A copy, since remove() changes m_sessions during the loop.
    const QList<StandInLiveKitSession *> sessions = m_sessions;
    for (StandInLiveKitSession *session : sessions) {
        // With a timeout of 1, a session survives at exactly 1000 ms and goes at 1001. The cast
        // widens the value before the multiplication, so a large timeout cannot overflow an int.
        if (session->heard.elapsed() > qint64(m_settings.pingTimeout) * 1000)
            remove(session);
    }
}

void LiveKitStandInServer::onSpeakerTick() {
    if (m_frozen)
        return;
    // Collected by room, so each room gets one message with all its changes, and a room without
    // changes gets none.
    QHash<QString, livekit::SpeakersChanged> changes;
    for (StandInLiveKitSession *session : std::as_const(m_sessions)) {
        for (StandInLiveKitSession::Track &track : session->published) {
            const double announced = track.received ? track.received->takeAnnouncedLevel() : 0.0;
            // A muted track counts as silent whatever level was announced, so muting a speaker
            // also reports the end of their speech.
            const double level = track.info.muted() ? 0.0 : announced;
            const bool speaking = level >= kActiveSpeakerLevel;
            // Skips a track that stays silent, or one that goes on speaking at nearly the level
            // last sent. After 0.30 was sent, 0.33 is skipped and 0.36 goes out. Comparing with
            // the sent level and not the last measured one lets a slow drift add up until it is
            // reported.
            if (speaking == track.speaking &&
                (!speaking || std::abs(level - track.level) < kSpeakerLevelStep))
                continue;
            track.speaking = speaking;
            // Someone who has stopped is reported with 0, even if a little sound below the
            // threshold remains.
            track.level = speaking ? level : 0.0;
            livekit::SpeakerInfo *info = changes[session->room].add_speakers();
            info->set_sid(text(session->sid));
            info->set_level(float(track.level));
            info->set_active(speaking);
        }
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        livekit::SignalResponse response;
        *response.mutable_speakers_changed() = it.value();
        for (StandInLiveKitSession *session : roomOf(it.key()))
            session->send(response);
    }
}
