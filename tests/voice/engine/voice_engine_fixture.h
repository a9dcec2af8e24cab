#pragma once

#include "messenger_site_state.h"
#include "services/app_activity.h"
#include "services/site_route_prefixes.h"
#include "services/voice_sidebar_presence.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/fake_rtc_stack.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/engine/voice_room_service.h"
#include "voice/engine/voice_room_service_testing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

/// A member of the room played by the test: a connection of its own fake stack, whose offers and
/// answers the test hands to the engine through the stand-in's mailboxes.
struct FarMember {
    explicit FarMember(qint64 id) : id(id) {}

    /// A new connection (a new SDP session) sending a microphone of its own.
    void connectAnew() {
        connection = stack.createConnection(RtcConfiguration());
        microphone = runSync(stack.captureMicrophone());
        connection->addTrack(*microphone);
    }
    /// An offer from a new connection, or from the current one when `again`.
    QJsonObject offer(bool again = false) {
        if (!again || !connection)
            connectAnew();
        const RtcOfferOptions options(true);
        const RtcSessionDescription offer = runSync(connection->createOffer(options));
        runSync(connection->setLocalDescription(offer));
        return payload(offer);
    }
    /// The answer of a new connection to an offer payload.
    QJsonObject answer(const QJsonObject &offer) {
        connectAnew();
        const RtcSessionDescription remote(QStringLiteral("offer"), offer.value("sdp").toString());
        runSync(connection->setRemoteDescription(remote));
        const RtcSessionDescription answer = runSync(connection->createAnswer());
        runSync(connection->setLocalDescription(answer));
        return payload(answer);
    }
    static QJsonObject payload(const RtcSessionDescription &description) {
        return QJsonObject{{"sdp", description.sdp}, {"type", description.type}};
    }

    const qint64 id;
    FakeRtcStack stack;
    std::unique_ptr<RtcPeerConnection> connection;
    std::unique_ptr<RtcLocalStream> microphone;
};

/// The stand-in site with its messenger and voice routes, the client signed in as camille (member 1),
/// fake audio stacks, periods long enough that only the tests tick, and an empty sidebar store.
class VoiceEngineTest : public SiteTest {
protected:
    static constexpr qint64 kChannel = 12;

    void SetUp() override {
        SiteTest::SetUp();
        seedDemoAccounts(site->store<SiteAccounts>());
        registerMessengerRoutes(*site);
        registerVoiceRoutes(*site);
        signIn(1);
        VoiceSettings settings;
        settings.meshHeartbeat = 1h;
        settings.signalPoll = 1h;
        settings.levelSample = 1h;
        VoiceSettings::setCurrent(settings);
        VoiceSidebarPresence::instance().clear();
        AppActivity::instance().setForeground(true);
        engine = std::make_unique<VoiceRoomService>();
    }

    void TearDown() override {
        // The engine's last leave reaches this test's site, not the next test's.
        engine.reset();
        spinFor(30);
        VoiceSettings::setCurrent(VoiceSettings());
        AppActivity::instance().setForeground(true);
        VoiceSidebarPresence::instance().clear();
        SiteTest::TearDown();
    }

    /// Replaces the periods of engines made from now on (and makes a new engine).
    void usePeriods(std::chrono::milliseconds poll, std::chrono::milliseconds heartbeat) {
        VoiceSettings settings = VoiceSettings::current();
        settings.signalPoll = poll;
        settings.meshHeartbeat = heartbeat;
        VoiceSettings::setCurrent(settings);
        engine = std::make_unique<VoiceRoomService>();
    }

    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }

    MessengerSiteState &state() { return site->store<MessengerSiteState>(); }
    static QString roomKey(qint64 channel = kChannel) { return QStringLiteral("channel:%1").arg(channel); }
    static QString channelPath(const char *step, qint64 channel = kChannel) {
        return SiteRoutePrefix::kMessenger + QStringLiteral("/channels/%1/voice/").arg(channel) +
               QLatin1String(step);
    }
    static QString callPath(qint64 callId, const char *step) {
        return SiteRoutePrefix::kMessenger + QStringLiteral("/dm-calls/%1/voice/").arg(callId) +
               QLatin1String(step);
    }

    /// A member present in the stand-in's room (his heartbeat just arrived).
    void enterRoom(qint64 userId, const QString &key = roomKey(), bool muted = false) {
        state().room(key).peers.insert(
            userId,
            MessengerSiteState::VoicePeer{userId, muted, false, 0, QDateTime::currentMSecsSinceEpoch()});
    }
    /// A signal that the next poll hands to member `to`.
    void signal(qint64 from, const char *type, const QJsonValue &payload, qint64 to = 1,
                const QString &key = roomKey()) {
        state().room(key).mailboxes[to].append(
            QJsonObject{{"from_user_id", from}, {"type", type}, {"payload", payload}});
    }
    /// The signals of one type waiting for member `to` (left in the mailbox).
    QList<QJsonObject> signalsFor(qint64 to, const QString &type, const QString &key = roomKey()) {
        QList<QJsonObject> found;
        for (const QJsonObject &item : state().room(key).mailboxes.value(to)) {
            if (item.value("type").toString() == type)
                found.append(item);
        }
        return found;
    }
    /// The JSON bodies posted to a path, in order.
    QList<QJsonObject> bodiesTo(const QString &path) const {
        QList<QJsonObject> bodies;
        for (const SiteRequest &request : site->requestsTo(path))
            bodies.append(QJsonDocument::fromJson(request.body).object());
        return bodies;
    }
    int requestCount(const QString &path) const { return int(site->requestsTo(path).size()); }

    void poll() { runSync(VoiceRoomServiceTesting::poll(*engine)); }
    void heartbeat() { runSync(VoiceRoomServiceTesting::heartbeat(*engine)); }
    /// Joins and lets the join's first heartbeat end, so that the test's own ticks are not skipped.
    void join(qint64 channel = kChannel) {
        runSync(engine->join(channel));
        waitUntil([&] { return !VoiceRoomServiceTesting::ticking(*engine); });
    }

    FakeRtcStack *engineStack() const { return fakes.made.isEmpty() ? nullptr : fakes.made.last().data(); }
    FakeRtcPeerConnection *connectionTo(qint64 memberId) const {
        return static_cast<FakeRtcPeerConnection *>(VoiceRoomServiceTesting::connection(*engine, memberId));
    }
    QList<qint64> peerIds() const {
        QList<qint64> ids;
        for (const VoicePeerEntry &entry : engine->peers())
            ids.append(entry.userId());
        return ids;
    }
    /// The engine's entry of a member (an empty entry when it lists none).
    VoicePeerEntry entryOf(qint64 userId) const {
        for (const VoicePeerEntry &entry : engine->peers()) {
            if (entry.userId() == userId)
                return entry;
        }
        return VoicePeerEntry();
    }

    FakeRtcStack::Installed fakes;
    std::unique_ptr<VoiceRoomService> engine;
};
