// The stand-in LiveKit server at the protocol level, from a client of bare signalling messages:
// tokens at the upgrade, the join response, both kinds of ping, a silent client, and a track sent
// without AddTrack.

#include "livekit_rtc.pb.h"
#include "livekit_stand_in_server.h"
#include "support/livekit_conformance.h"
#include "support/pulse_audio.h"
#include "support/test_support.h"
#include "voice/livekit/livekit_room.h"
#include "voice/rtc/rtc_sdp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace {

// Both the tokens and the server's own lists use this room name, so a session joined here is found
// again through identities(kRoom).
const QString kRoom = QStringLiteral("salon-5");

/// A signalling socket that sends and reads LiveKit's messages as they are.
struct BareSignal {
    // Bytes that do not parse are dropped, so a malformed reply shows up as a timeout in next()
    // and not as a message. The handler captures `this`, so an instance must stay where it was
    // made while its socket lives.
    BareSignal() {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &data) {
            livekit::SignalResponse response;
            if (response.ParseFromArray(data.constData(), int(data.size())))
                received.append(response);
        });
    }
    // ConnectedState is reached only after the WebSocket upgrade, so a refused token never gets
    // there and the wait runs out.
    bool open(const QString &url, const QString &token) {
        socket.open(QUrl(url + QStringLiteral("/rtc?protocol=16&access_token=") + token));
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const livekit::SignalRequest &request) {
        std::string bytes;
        request.SerializeToString(&bytes);
        socket.sendBinaryMessage(QByteArray::fromStdString(bytes));
    }
    /// The first message of `kind` received from `from` on, waiting for it.
    std::optional<livekit::SignalResponse> next(livekit::SignalResponse::MessageCase kind,
                                                int timeoutMs = 5000) {
        // Searching moves `from` over messages of other kinds, and later calls do not look at
        // those again. Asking for the offer first and the join second would miss a join that came
        // earlier, so callers ask in the order the server sends. An empty result means that the
        // time ran out.
        std::optional<livekit::SignalResponse> found;
        waitUntil(
            [&] {
                for (; from < received.size(); ++from) {
                    if (received.at(from).message_case() == kind) {
                        // Stepping past the hit makes a second call for the same kind look for a
                        // newer message.
                        found = received.at(from++);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    QWebSocket socket;
    // Nothing is taken out of this list, so a test can walk it again with an index of its own,
    // whatever next() has passed over.
    QList<livekit::SignalResponse> received;
    qsizetype from = 0;
};

// All three fields are written even when the candidate lacks them: a missing mid becomes an empty
// string and a missing index becomes 0.
QString candidateInit(const RtcIceCandidate &candidate) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("candidate"), candidate.candidate},
                                  {QStringLiteral("sdpMid"), candidate.sdpMid.value_or(QString())},
                                  {QStringLiteral("sdpMLineIndex"), candidate.sdpMLineIndex.value_or(0)}})
            .toJson(QJsonDocument::Compact));
}

} // namespace

TEST(LiveKitStandInServerTest, RefusesBadTokensAtTheUpgradeAndAnswersTheirValidation) {
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    const QString good = server->token(QStringLiteral("u1"), QStringLiteral("Alice"), kRoom);
    // Same API key and identity, but signed with another secret, so only the signature check can
    // tell it from the good token.
    const QString other = LiveKitToken::mint(server->settings().apiKey, QStringLiteral("autre"),
                                             {QStringLiteral("u1"), {}, kRoom});
    QNetworkAccessManager network;
    struct Case {
        QString token;
        int status;
        QByteArray body;
    };
    // The empty token stands for a request with nothing to verify; it must get the same answer as
    // a badly signed one.
    for (const Case &c : {Case{good, 200, "success"}, Case{other, 401, "invalid token"},
                          Case{QString(), 401, "invalid token"}}) {
        QString validate = server->url() + QStringLiteral("/rtc/validate?access_token=") + c.token;
        // The validation route is plain HTTP on the same port as the WebSocket, so only the scheme
        // changes.
        validate.replace(QStringLiteral("ws:"), QStringLiteral("http:"));
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(validate))));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        EXPECT_EQ(reply->readAll(), c.body);
    }

    BareSignal refused;
    // The socket is opened directly because open() waits for a connection that must not come about
    // here.
    refused.socket.open(QUrl(server->url() + QStringLiteral("/rtc?access_token=") + other));
    // A socket that has not failed reports UnknownSocketError, so another value means that the
    // upgrade was refused.
    ASSERT_TRUE(waitUntil([&] { return refused.socket.error() != QAbstractSocket::UnknownSocketError; }));
    EXPECT_TRUE(refused.socket.errorString().contains(QLatin1String("401")))
        << refused.socket.errorString().toStdString();
    // The refusal comes before a session exists, so the room must not list anyone.
    EXPECT_TRUE(server->identities(kRoom).isEmpty());
}

TEST(LiveKitStandInServerTest, JoinsAnswersBothPingsAndDropsASilentClient) {
    LiveKitStandInSettings settings;
    // Both values are in seconds. They are as short as they can be so that the silent part of the
    // test ends soon.
    settings.pingInterval = 1;
    settings.pingTimeout = 1;
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer(settings);
    BareSignal client;
    ASSERT_TRUE(
        client.open(server->url(), server->token(QStringLiteral("u4"), QStringLiteral("Dina"), kRoom)));
    // Pings keep the client in the room until it falls silent on purpose.
    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, [&] {
        livekit::SignalRequest ping;
        ping.set_ping(1);
        client.send(ping);
    });
    // A ping every 200 ms gives about five in each one-second timeout, so a late one or two do not
    // get the client dropped.
    keepAlive.start(200);
    const auto join = client.next(livekit::SignalResponse::kJoin);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->join().participant().identity(), "u4");
    EXPECT_EQ(join->join().participant().name(), "Dina");
    EXPECT_EQ(join->join().room().name(), kRoom.toStdString());
    EXPECT_TRUE(join->join().subscriber_primary());
    EXPECT_EQ(join->join().ping_interval(), 1);
    EXPECT_EQ(join->join().ping_timeout(), 1);
    EXPECT_EQ(join->join().server_info().protocol(), 16);
    // The subscriber connection is offered at once, with the server's data channels.
    const auto offer = client.next(livekit::SignalResponse::kOffer);
    ASSERT_TRUE(offer);
    const QList<RtcSdp::Media> media = RtcSdp::media(QString::fromStdString(offer->offer().sdp()));
    // Nobody else is in the room, so there is no track to forward and the data channels share the
    // single section of the offer.
    ASSERT_EQ(media.size(), 1);
    EXPECT_EQ(media.first().kind, QStringLiteral("application"));

    livekit::SignalRequest ping;
    ping.set_ping(123);
    client.send(ping);
    // The timer's pings are answered too, so this may be the pong to one of them. The check below
    // holds for either, since a pong carries the server's clock and not the number sent.
    const auto pong = client.next(livekit::SignalResponse::kPong);
    ASSERT_TRUE(pong);
    EXPECT_GT(pong->pong(), 0);
    livekit::SignalRequest pingRequest;
    pingRequest.mutable_ping_req()->set_timestamp(456);
    client.send(pingRequest);
    const auto pongResponse = client.next(livekit::SignalResponse::kPongResp);
    ASSERT_TRUE(pongResponse);
    // Unlike the plain ping, this one gets its own timestamp back, next to the server's time.
    EXPECT_EQ(pongResponse->pong_resp().last_ping_timestamp(), 456);
    EXPECT_GT(pongResponse->pong_resp().timestamp(), 0);
    EXPECT_EQ(server->identities(kRoom), QStringList{QStringLiteral("u4")});

    // Silent for longer than the ping timeout: dropped.
    keepAlive.stop();
    // The server drops a session once more than 1000 ms have passed since its last message, and
    // looks every 250 ms. The drop is due after about 1.25 s, well inside the 3 s allowed.
    EXPECT_TRUE(waitUntil([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(server->identities(kRoom).isEmpty());
}

TEST(LiveKitStandInServerTest, ATrackIsPublishedOnlyOnceItsClientAnnouncedIt) {
    ZVR_REQUIRE_PULSE_AUDIO();
    std::unique_ptr<LiveKitStandInServer> server = startStandInServer();
    GstRtcSettings audio = GstRtcSettings::defaults();
    audio.loopbackOnly = true;
    // GStreamer's fakesink discards what it is given, so the received audio is not played.
    audio.playbackElement = QStringLiteral("fakesink");

    // The observer joins first, so the other participant and its track reach it as updates and not
    // as part of its join response.
    LiveKitRoom observer(std::make_unique<GstRtcStack>(audio));
    QStringList unmuted;
    QObject::connect(&observer, &LiveKitRoom::trackUnmuted,
                     [&](const LiveKitParticipant &participant) { unmuted.append(participant.identity); });
    runSync(observer.connectToRoom(server->url(),
                                   server->token(QStringLiteral("u1"), QStringLiteral("Alice"), kRoom)));

    // A client that sends its microphone on its publisher connection without AddTrack.
    BareSignal sender;
    ASSERT_TRUE(
        sender.open(server->url(), server->token(QStringLiteral("u2"), QStringLiteral("Bruno"), kRoom)));
    ASSERT_TRUE(sender.next(livekit::SignalResponse::kJoin));
    GstRtcStack stack(audio);
    std::unique_ptr<RtcLocalStream> microphone = runSync(stack.captureMicrophone());
    std::unique_ptr<RtcPeerConnection> publisher = stack.createConnection(RtcConfiguration());
    // Connected before the local description is set, because candidates can come as soon as that
    // happens. Some may be sent ahead of the offer; the server holds them until it has applied the
    // offer.
    QObject::connect(publisher.get(), &RtcPeerConnection::iceCandidate,
                     [&](const RtcIceCandidate &candidate) {
                         livekit::SignalRequest request;
                         request.mutable_trickle()->set_candidateinit(candidateInit(candidate).toStdString());
                         request.mutable_trickle()->set_target(livekit::PUBLISHER);
                         sender.send(request);
                     });
    // The track has to be on the connection before the offer is created, or the offer would have
    // no audio section.
    publisher->addTrack(*microphone);
    const RtcSessionDescription offer = runSync(publisher->createOffer(RtcOfferOptions(false)));
    runSync(publisher->setLocalDescription(offer));
    livekit::SignalRequest offering;
    offering.mutable_offer()->set_type("offer");
    offering.mutable_offer()->set_sdp(offer.sdp.toStdString());
    sender.send(offering);
    const auto answer = sender.next(livekit::SignalResponse::kAnswer);
    ASSERT_TRUE(answer);
    runSync(publisher->setRemoteDescription(
        RtcSessionDescription(QStringLiteral("answer"), QString::fromStdString(answer->answer().sdp()))));
    // The server's candidates for the publisher connection, as they come.
    qsizetype carried = 0;
    const auto carry = [&] {
        for (; carried < sender.received.size(); ++carried) {
            // This reference must not be used after runSync below: messages that arrive while it
            // waits are appended to the list, which can move its elements. `init` is a copy for
            // that reason.
            const livekit::SignalResponse &message = sender.received.at(carried);
            if (message.message_case() != livekit::SignalResponse::kTrickle ||
                message.trickle().target() != livekit::PUBLISHER)
                continue;
            const QJsonObject init =
                QJsonDocument::fromJson(QByteArray::fromStdString(message.trickle().candidateinit()))
                    .object();
            runSync(publisher->addIceCandidate(
                RtcIceCandidate(init.value(QStringLiteral("candidate")).toString(),
                                init.value(QStringLiteral("sdpMid")).toString(),
                                init.value(QStringLiteral("sdpMLineIndex")).toInt())));
        }
    };
    // Candidates can keep coming until the connection stands, so each poll first hands over the
    // new ones.
    ASSERT_TRUE(waitUntil([&] {
        carry();
        return publisher->connectionState() == RtcConnectionState::Connected;
    }));

    // Its audio reaches the server, which publishes nothing of it.
    spinFor(1500);
    // The participant is known from the sender's join alone; the next checks show that its media
    // added no microphone to it.
    ASSERT_EQ(observer.remoteParticipants().size(), 1);
    EXPECT_FALSE(observer.remoteParticipants().first().hasMicrophone);
    EXPECT_TRUE(unmuted.isEmpty());

    // Announced afterwards, the same track is published.
    QString cid;
    // The offer holds one microphone track, so the last section with a track id names it. The
    // server compares that id with the cid of AddTrack, so the cid must be taken from this very
    // offer.
    for (const RtcSdp::Media &line : RtcSdp::media(offer.sdp))
        cid = line.trackId.isEmpty() ? cid : line.trackId;
    livekit::SignalRequest add;
    add.mutable_add_track()->set_cid(cid.toStdString());
    add.mutable_add_track()->set_type(livekit::AUDIO);
    add.mutable_add_track()->set_source(livekit::MICROPHONE);
    sender.send(add);
    ASSERT_TRUE(sender.next(livekit::SignalResponse::kTrackPublished));
    // Waiting for the signal first makes sure that the update has reached the observer before its
    // participant list is read.
    EXPECT_TRUE(waitUntil([&] { return unmuted.contains(QStringLiteral("u2")); }));
    EXPECT_TRUE(observer.remoteParticipants().first().hasMicrophone);
}
