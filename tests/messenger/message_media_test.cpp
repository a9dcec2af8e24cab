// The media views of a message: the voice player's toggle and clock, and how pictures and voice
// messages are fetched (the site's host header only to the site, never a cookie, never file URLs).

#include "messenger/message/audio_message_player_state.h"
#include "platform/qt/qt_audio_player.h"
#include "services/messenger_route_fixture.h"
#include "ui_support/fake_media.h"
#include "ui_support/qml_view.h"

#include <QQuickItem>

namespace {

// SetUp runs before a test body builds its AudioMessagePlayerState, so the player that state
// obtains is the fake. TearDown puts back an empty factory, so the fake does not leak into tests
// such as the media fetches below, which use a real player.
class AudioMessagePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { FakeAudioPlayer::install(); }
    void TearDown() override { AudioPlayer::setFactory({}); }
};

TEST_F(AudioMessagePlayerTest, PlayPauseResumeAndAgainFromTheStart) {
    AudioMessagePlayerState state;
    // Taken after the state is built, because last() has to be the player created for that state.
    FakeAudioPlayer *player = FakeAudioPlayer::last();
    ASSERT_TRUE(player);
    state.setUrl(QStringLiteral("https://www.zentrovia.fr/wp-content/uploads/zvr/voice-1.wav"));
    EXPECT_EQ(state.timeText(), QStringLiteral("00:00 / 00:00"));
    // With no duration known yet there is nothing to divide by, and progress reads as full instead
    // of zero.
    EXPECT_DOUBLE_EQ(state.progress(), 1.0);

    // The fake starts no playback of its own, so the test emits by hand the signals a real player
    // would send. Times are in milliseconds: 75000 is 75 s, shown as 01:15.
    emit player->durationChanged(75000);
    EXPECT_EQ(state.timeText(), QStringLiteral("00:00 / 01:15"));
    state.toggle();
    emit player->playingChanged(true);
    emit player->positionChanged(12000);
    EXPECT_TRUE(state.playing());
    // The state has been told that it is playing, so this same toggle now pauses.
    state.toggle();
    emit player->playingChanged(false);
    EXPECT_EQ(state.timeText(), QStringLiteral("00:12 / 01:15"));
    // 12000 ms of 75000 ms is 0.16; pausing keeps the position.
    EXPECT_DOUBLE_EQ(state.progress(), 0.16);
    state.toggle(); // resumes at 00:12
    emit player->playingChanged(true);
    emit player->positionChanged(75000);
    // No playingChanged(false) is sent here: completed alone has to clear the playing flag and
    // take the position back to zero, while the duration stays.
    emit player->completed();
    EXPECT_FALSE(state.playing());
    EXPECT_EQ(state.timeText(), QStringLiteral("00:00 / 01:15"));
    state.toggle(); // after the end, from the start again
    // The whole list is compared, so setUrl and the signals must cause no calls of their own. The
    // last entry is play and not resume, because the end was reached.
    EXPECT_EQ(player->calls,
              (QList<QString>{"play https://www.zentrovia.fr/wp-content/uploads/zvr/voice-1.wav", "pause",
                              "resume", "play https://www.zentrovia.fr/wp-content/uploads/zvr/voice-1.wav"}));
}

TEST_F(AudioMessagePlayerTest, AnotherMessagesVoiceStartsFromNothing) {
    AudioMessagePlayerState state;
    FakeAudioPlayer *player = FakeAudioPlayer::last();
    state.setUrl(QStringLiteral("https://www.zentrovia.fr/a.wav"));
    state.toggle();
    emit player->playingChanged(true);
    emit player->durationChanged(30000);
    emit player->positionChanged(5000);
    // Changing the address while a.wav plays pauses the player and forgets position and duration.
    // The fake reports no change of playing, so the state must drop its own flag at once.
    state.setUrl(QStringLiteral("https://www.zentrovia.fr/b.wav"));
    EXPECT_FALSE(state.playing());
    EXPECT_EQ(state.timeText(), QStringLiteral("00:00 / 00:00"));
    state.toggle();
    // The second toggle must be a play of b.wav; a resume would carry on with the paused a.wav.
    EXPECT_EQ(player->calls, (QList<QString>{"play https://www.zentrovia.fr/a.wav", "pause",
                                             "play https://www.zentrovia.fr/b.wav"}));
}

TEST_F(AudioMessagePlayerTest, OnlyHttpVoiceMessagesPlay) {
    AudioMessagePlayerState state;
    // A local file, a bundled resource and a relative name: none has an http or https scheme, so
    // neither setUrl nor toggle may reach the player.
    for (const char *url : {"file:///home/camille/voice.wav", "qrc:/sounds/x.wav", "voice.wav"}) {
        state.setUrl(QString::fromLatin1(url));
        state.toggle();
    }
    EXPECT_TRUE(FakeAudioPlayer::last()->calls.isEmpty());
}

/// Two loopback hosts: the stand-in site (the configured origin, with a host override) and a second
/// server that a message may name.
class MediaFetchTest : public MessengerRouteTest {
protected:
    // The base fixture goes first because its site supplies the origin configured at the end. The
    // second server answers any GET path with a few bytes that are no real media; the tests look
    // at the requests, not at what is decoded.
    void SetUp() override {
        MessengerRouteTest::SetUp();
        ASSERT_TRUE(other.listen());
        other.route("GET", QStringLiteral("/.*"),
                    [](const SiteRequest &) { return SiteReply::text("RIFF", "audio/wav"); });
        WpApiServiceTesting::setSettings(site->origin(), QStringLiteral("www.zentrovia.fr"));
    }
    // Undone in reverse order: the settings stop naming the site before the base fixture is torn
    // down.
    void TearDown() override {
        WpApiServiceTesting::restoreSettings();
        MessengerRouteTest::TearDown();
    }

    // The override must replace the Host header on the configured origin, while the other server
    // sees its own loopback address and port. The port is passed in because a static helper cannot
    // read the fixture's server.
    static void expectOnlyTheSiteGetsTheOverride(const SiteRequest &onSite, const SiteRequest &elsewhere,
                                                 quint16 otherPort) {
        EXPECT_EQ(onSite.header("host"), QByteArray("www.zentrovia.fr"));
        EXPECT_EQ(elsewhere.header("host"), QByteArray("127.0.0.1:") + QByteArray::number(otherPort));
        EXPECT_TRUE(onSite.header("cookie").isEmpty());
        EXPECT_TRUE(elsewhere.header("cookie").isEmpty());
    }

    StandInSite other;
};

TEST_F(MediaFetchTest, PicturesCarryTheHostOverrideOnlyToTheSite) {
    const QString onSite = site->origin() + QStringLiteral("/wp-content/uploads/2024/03/capture-640x360.jpg");
    const QString elsewhere = other.origin() + QStringLiteral("/images/photo.png");
    QmlView view(QStringLiteral("qrc:/Zentrovia/Messenger/MessageRichContent.qml"));
    ASSERT_TRUE(view.root());
    // One view loads both addresses, so the choice of header has to be made per request and not
    // once for the view.
    view.root()->setProperty("gifUrl", elsewhere);
    view.root()->setProperty("imageUrl", onSite);
    // Loading is asynchronous. The assertion also guards the first() calls below, which need a
    // non-empty list.
    ASSERT_TRUE(QmlView::waitFor([&] {
        return !site->requestsTo(QStringLiteral("/wp-content/uploads/2024/03/capture-640x360.jpg"))
                    .isEmpty() &&
               !other.requestsTo(QStringLiteral("/images/photo.png")).isEmpty();
    }));
    expectOnlyTheSiteGetsTheOverride(
        site->requestsTo("/wp-content/uploads/2024/03/capture-640x360.jpg").first(),
        other.requestsTo("/images/photo.png").first(), other.port());
}

TEST_F(MediaFetchTest, VoiceMessagesAreFetchedTheSameWay) {
    site->route("GET", QStringLiteral("/wp-content/uploads/zvr/voice-7.wav"),
                [](const SiteRequest &) { return SiteReply::text("RIFF", "audio/wav"); });
    // The real player is used here, with one instance per address so that a later play cannot
    // replace an earlier fetch.
    QtAudioPlayer player;
    player.play(QUrl(site->origin() + QStringLiteral("/wp-content/uploads/zvr/voice-7.wav")));
    QtAudioPlayer elsewhere;
    elsewhere.play(QUrl(other.origin() + QStringLiteral("/voice.wav")));
    QtAudioPlayer local;
    local.play(QUrl(QStringLiteral("file:///etc/passwd")));
    ASSERT_TRUE(QmlView::waitFor([&] {
        return !site->requestsTo(QStringLiteral("/wp-content/uploads/zvr/voice-7.wav")).isEmpty() &&
               !other.requestsTo(QStringLiteral("/voice.wav")).isEmpty();
    }));
    expectOnlyTheSiteGetsTheOverride(site->requestsTo("/wp-content/uploads/zvr/voice-7.wav").first(),
                                     other.requestsTo("/voice.wav").first(), other.port());
}

} // namespace
