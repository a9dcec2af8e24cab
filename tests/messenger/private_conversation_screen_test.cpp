/*
 * Tests private conversations at three levels: the message list model alone, the screen state
 * against a simulated site, and the page inside the whole application with its call bar and
 * composer. The state starts from what its opener knew of the other member and is then corrected
 * by the site's replies, which a timer keeps asking for. A test therefore scripts a reply before
 * the load it is meant for, and slows the timer when an extra load would disturb the order. Calls
 * go through the DmCallController singleton, so the button, the bar and the error text are checked
 * against its state.
 */
#include "messenger/direct/private_conversation_screen_state.h"
#include "messenger/direct/private_message_list_model.h"
#include "messenger/message/message_composer_state.h"
#include "messenger/private_messages_fixture.h"
#include "services/member_facts.h"
#include "voice/dm_call_controller.h"
#include "voice/dm_call_fakes.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_requests.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

// Text that is not valid JSON gives an empty object, not a failure, so a typing slip in a case
// shows up only as missing fields.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

class PrivateConversationTest : public PrivateMessagesTest {
protected:
    // What the opener of a conversation hands over. The defaults describe Lucas, user 2, offline
    // and without an avatar, and the 80 ms refresh lets a test see several silent ticks within a
    // fraction of a second.
    struct Opening {
        qint64 otherUserId = 2;
        QString otherName = QStringLiteral("Lucas");
        QString avatarUrl;
        bool isOnline = false;
        bool embedded = false;
        int refreshMs = 80;
    };
    // Does by hand what the QML engine does for a declared object: properties first, then
    // componentComplete(). The caller owns the state, and a test that needs the first reply must
    // still wait for it.
    std::unique_ptr<PrivateConversationScreenState> open(const Opening &opening) {
        auto state = std::make_unique<PrivateConversationScreenState>();
        state->setOtherUserId(opening.otherUserId);
        state->setOtherName(opening.otherName);
        state->setAvatarUrl(opening.avatarUrl);
        state->setIsOnline(opening.isOnline);
        state->setEmbedded(opening.embedded);
        state->setRefreshIntervalMs(opening.refreshMs);
        state->componentComplete();
        return state;
    }
    std::unique_ptr<PrivateConversationScreenState> open() { return open(Opening{}); }
    // True for any outcome of the first load, so Failed and Empty count as loaded just as Ready
    // does.
    static bool loaded(PrivateConversationScreenState &state) { return state.status() != LoadState::Loading; }
    // An undefined other_user leaves the key out of the reply, which differs from sending a value
    // of the wrong type. The messages are a bare QJsonValue so that a test can also send something
    // that is not an array.
    SiteReply conversation(const QJsonValue &messages, const QJsonValue &otherUser = QJsonValue::Undefined) {
        QJsonObject reply{{"success", true}, {"messages", messages}};
        if (!otherUser.isUndefined())
            reply.insert("other_user", otherUser);
        return SiteReply::json(reply);
    }
    // Reads the texts in the model's order, so comparing two lists checks order as well as
    // content.
    static QStringList contents(PrivateConversationScreenState &state) {
        QStringList list;
        for (const PrivateMessage &message : state.messages()->messages())
            list << message.content;
        return list;
    }
    const QString conversationPath = mobile("/messages/conversation");
};

TEST(PrivateMessageList, SubjectAndBadgeFollowTheSitesFields) {
    struct Case {
        const char *json;
        bool mine, badge;
        const char *subject;
    };
    // The fields are matched strictly. Only a JSON true makes a message the member's own, so 1 and
    // "true" do not; only the lower-case "messenger" earns the badge. The subject "Message privé"
    // is hidden when it matches exactly, while the same words after a leading space are kept.
    const QList<Case> cases = {
        {R"({"is_mine":true,"client":"messenger","subject":"Message privé","content":"Salut"})", true, true,
         ""},
        {R"({"is_mine":1,"client":"Messenger","subject":"Soirée coop"})", false, false, "Soirée coop"},
        {R"({"is_mine":"true","subject":null})", false, false, ""},
        {R"({"client":"messenger","subject":" Message privé"})", false, true, " Message privé"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        PrivateMessageListModel model;
        model.replace({PrivateMessage::fromJson(object(c.json))});
        const QModelIndex row = model.index(0);
        EXPECT_EQ(row.data(PrivateMessageListModel::MineRole).toBool(), c.mine);
        EXPECT_EQ(row.data(PrivateMessageListModel::FromMessengerRole).toBool(), c.badge);
        EXPECT_EQ(row.data(PrivateMessageListModel::SubjectRole).toString().toStdString(), c.subject);
    }
}

// The silent refresh finds the conversation as it was, or with one message more: only that bubble
// is added, whether the site numbers its messages or not.
TEST(PrivateMessageList, ARefreshAppendsOnlyTheNewBubbleAndRedrawsNothingElse) {
    for (const bool numbered : {true, false}) {
        SCOPED_TRACE(numbered ? "numbered" : "without ids");
        // Even numbers are the member's own messages and odd ones the other's. In the second round
        // every id is 0, so the model cannot tell rows apart by id and has to recognise them by
        // what else they hold.
        auto message = [numbered](qint64 id, const char *content) {
            PrivateMessage m;
            m.id = numbered ? id : 0;
            m.content = QString::fromUtf8(content);
            m.mine = id % 2 == 0;
            return m;
        };
        PrivateMessageListModel model;
        // Checks the model's signals against its contents at each change and aborts on a
        // contradiction, which the counts below would not reveal.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QList<PrivateMessage> first{message(1, "Salut"), message(2, "Ça va ?"), message(3, "Oui")};
        model.replace(first);
        // The spies are made after the first fill, so its signals are not counted.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.replace(first);
        EXPECT_EQ(inserts.count() + removes.count() + moves.count() + resets.count() + changes.count(), 0);

        model.replace(first + QList<PrivateMessage>{message(4, "On joue ce soir ?")});
        // The arguments of rowsInserted are the parent, the first row and the last row. Three
        // messages were there, so the fourth arrives as rows 3 to 3, and no other kind of signal
        // may go with it.
        ASSERT_EQ(inserts.count(), 1);
        EXPECT_EQ(inserts[0][1].toInt(), 3);
        EXPECT_EQ(inserts[0][2].toInt(), 3);
        EXPECT_EQ(removes.count() + moves.count() + resets.count() + changes.count(), 0);
        EXPECT_EQ(model.index(3).data(PrivateMessageListModel::ContentRole).toString(), "On joue ce soir ?");
        EXPECT_TRUE(model.index(3).data(PrivateMessageListModel::MineRole).toBool());
    }
}

TEST_F(PrivateConversationTest, TheSitesOtherUserReplacesWhatTheOpenerKnew) {
    struct Case {
        const char *name;
        QString avatarUrl;
        bool isOnline;
        QJsonValue otherUser;
        QString shownAvatar;
        QString status;
    };
    // The two facts follow different rules. A map settles the online state even when it leaves the
    // key out or gives 1, both of which read as offline, while the avatar changes only for an
    // address that is not empty. When other_user is not a map, both of the opener's values stand.
    const QList<Case> cases = {
        {"split view, then the first reply", "", false,
         object(R"({"avatar_url":"https://cdn/l.png","is_online":true})"), "https://cdn/l.png", "En ligne"},
        {"no avatar in the reply keeps the one shown", "https://cdn/old.png", true,
         object(R"({"is_online":true})"), "https://cdn/old.png", "En ligne"},
        {"is_online missing", "https://cdn/old.png", true, object(R"({"avatar_url":""})"),
         "https://cdn/old.png", "Hors ligne"},
        {"is_online not exactly true", "", true, object(R"({"is_online":1})"), "", "Hors ligne"},
        {"other_user not a map", "https://cdn/old.png", true, QJsonValue("lucas"), "https://cdn/old.png",
         "En ligne"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The opener's flag counts only while no reply has told of the member.
        MemberFacts::instance().clear();
        // Kept for the whole case, not once: the previous case's page may still ask before it goes.
        site->script("GET", conversationPath, conversation(QJsonArray{}, c.otherUser));
        Opening opening;
        opening.avatarUrl = c.avatarUrl;
        opening.isOnline = c.isOnline;
        auto state = open(opening);
        // No event has been processed since open(), so this sees the opener's avatar before any
        // reply can replace it.
        EXPECT_EQ(state->shownAvatarUrl(), c.avatarUrl);
        ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
        EXPECT_EQ(state->shownAvatarUrl(), c.shownAvatar);
        EXPECT_EQ(state->statusText(), c.status);
    }
}

TEST_F(PrivateConversationTest, EveryLoadEndsAtTheLastMessageAndKeepsOnlyMaps) {
    // Of the four entries only the two maps can become messages; the number and the bare string
    // are dropped without failing the load or disturbing the order of the rest.
    site->script("GET", conversationPath,
                 conversation(QJsonArray{QJsonObject{{"content", "un"}}, 7, "texte",
                                         QJsonObject{{"content", "deux"}}}));
    auto state = open();
    // The spy is attached after open() but before the event loop runs again, so the end of the
    // first load is still counted.
    QSignalSpy ends(state.get(), &PrivateConversationScreenState::scrollToEndRequested);
    ASSERT_TRUE(waitUntil([&] { return ends.count() >= 3; }, 2000)); // the first load and two silent ticks
    EXPECT_EQ(contents(*state), QStringList({"un", "deux"}));
    EXPECT_EQ(site->requestsTo(conversationPath).first().queryValue("with"), "2");

    // A successful reply whose messages are not a list counts as an empty conversation and clears
    // the bubbles. That differs from a failed reply, which leaves them alone.
    site->script("GET", conversationPath, conversation(QJsonValue("aucun")));
    ASSERT_TRUE(waitUntil([&] { return state->messages()->count() == 0; }));
    EXPECT_EQ(state->status(), LoadState::Empty);
}

TEST_F(PrivateConversationTest, AFailedFirstLoadGivesWayToAnEmptyConversation) {
    // The one-time script answers the first request; the lasting one set after it answers those
    // that follow.
    site->scriptOnce("GET", conversationPath,
                     SiteReply::wpError(404, "zentrovia_dm_user", "Membre introuvable."));
    site->script("GET", conversationPath, conversation(QJsonArray{}));
    // No tick before the first reply: a tick that overtook it would be the one shown.
    Opening opening;
    opening.refreshMs = 60000;
    auto state = open(opening);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    EXPECT_EQ(state->status(), LoadState::Failed);
    EXPECT_EQ(state->errorText(), "Membre introuvable.");

    // The failure shows until the next tick's load replaces it.
    state->setRefreshIntervalMs(80);
    ASSERT_TRUE(waitUntil([&] { return state->status() == LoadState::Empty; }));
    EXPECT_TRUE(state->errorText().isEmpty());

    // A failing silent tick with messages shown changes nothing.
    site->clearScripts();
    ASSERT_TRUE(waitUntil([&] { return state->messages()->count() > 0; }));
    site->script("GET", conversationPath, SiteReply::wpError(500, "zvr_error", "Erreur."));
    QSignalSpy changes(state.get(), &PrivateConversationScreenState::changed);
    // At one tick every 80 ms, 250 ms leaves room for about three failed reloads, none of which
    // may emit changed.
    spinFor(250);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(state->status(), LoadState::Ready);
    EXPECT_GT(state->messages()->count(), 0);
    EXPECT_TRUE(state->errorText().isEmpty());
}

TEST_F(PrivateConversationTest, SendingPostsTheMessageThenReloadsWithoutLosingIt) {
    auto state = open();
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    // With the timer at one minute, the loads that matter here are the explicit reload() and the
    // one that follows the send.
    state->setRefreshIntervalMs(60000);
    QSignalSpy sent(state.get(), &PrivateConversationScreenState::sent);
    const int before = state->messages()->count();

    // A silent tick is on its way with the conversation as it was when the member sends.
    auto tick = std::make_shared<SiteHold>();
    // This reply is fixed now but delivered only on release(), so it reaches the state after the
    // newer load, carrying a conversation without the sent message.
    site->scriptOnce("GET", conversationPath,
                     conversation(QJsonArray{QJsonObject{{"content", "ancien"}}}).heldBy(tick));
    state->reload();
    // Gives the reload time to reach the site and take the held reply. Otherwise the load that
    // follows the send could take it instead.
    spinFor(30);
    ComposedMessage message;
    message.content = QStringLiteral("Ça marche, à ce soir !");
    message.gifUrl = QStringLiteral(" https://media.klipy.com/bravo.gif ");
    // A private message carries no voice recording or video file, whatever the composer gives.
    message.audioUrl = QStringLiteral("https://site/voice.wav");
    runSync(state->sendComposed(message));
    EXPECT_EQ(sent.count(), 1);
    const SiteRequest post = site->requestsTo(mobile("/messages/send")).last();
    // The body is compared as text, so the order of the keys counts too. The spaces around the
    // GIF's address are gone, and the audio address does not appear at all.
    EXPECT_EQ(
        post.body,
        R"({"content":"Ça marche, à ce soir !","recipient_id":2,"gif_url":"https://media.klipy.com/bravo.gif"})");
    ASSERT_TRUE(waitUntil([&] { return state->messages()->count() == before + 1; }));
    // The older reply arrives last and must be ignored. Were it applied, the list would shrink to
    // the single "ancien" and lose the message just sent.
    tick->release();
    spinFor(400);
    EXPECT_EQ(state->messages()->count(), before + 1);
    EXPECT_EQ(contents(*state).last(), "Ça marche, à ce soir !");

    // A failed post reaches the composer; nothing else happens.
    site->scriptOnce("POST", mobile("/messages/send"),
                     SiteReply::wpError(400, "zentrovia_dm_empty", "Le message est vide."));
    ComposedMessage blank;
    blank.content = QStringLiteral(" ");
    // The site's refusal comes out of sendComposed() as an error with the site's own text, and the
    // sent signal stays at the one from the first message.
    EXPECT_APP_ERROR(runSync(state->sendComposed(blank)), "Le message est vide.");
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(PrivateConversationTest, TheCallButtonWaitsForNoCallAndAMember) {
    Opening nobody;
    // An id of 0 stands for no member, which rules out a call whatever the controller is doing.
    nobody.otherUserId = 0;
    auto withoutMember = open(nobody);
    EXPECT_FALSE(withoutMember->canCall());

    auto withLucas = open();
    EXPECT_TRUE(withLucas->canCall());
    QSignalSpy canCall(withLucas.get(), &PrivateConversationScreenState::canCallChanged);
    // A call with someone else, found by the poll, disables it too.
    signIn(1);
    // The call is from user 3 to user 1, the one signed in. Asking for incoming calls directly
    // avoids waiting for the next poll.
    siteCall(3, 1);
    runSync(DmCallController::instance().refreshIncoming());
    ASSERT_TRUE(DmCallController::instance().hasCall());
    EXPECT_FALSE(withLucas->canCall());
    // At least one signal is required, not exactly one, since the property may be announced more
    // than once on the way.
    EXPECT_GE(canCall.count(), 1);
    DmCallController::instance().decline();
    ASSERT_TRUE(waitUntil([&] { return withLucas->canCall(); }));
}

TEST_F(PrivateConversationTest, ASecondCallOnlyShowsTheControllersErrorAndAFailedOneIsNotified) {
    // No poll refresh replaces the started record while the test reads it.
    DmCallControllerTesting::reset(std::chrono::hours(1));
    Opening opening;
    opening.avatarUrl = QStringLiteral("https://cdn/l.png");
    auto state = open(opening);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    state->startVoiceCall();
    ASSERT_TRUE(waitUntil([&] { return DmCallController::instance().hasCall(); }));
    EXPECT_EQ(DmCallController::instance().call()->localPeerName(), "Lucas");
    // The avatar shown, which the first reply replaced.
    EXPECT_EQ(DmCallController::instance().call()->localPeerAvatar(), state->shownAvatarUrl());
    EXPECT_NE(state->shownAvatarUrl(), "https://cdn/l.png");
    // The second start is refused without asking the site: the request count stays at 1, the
    // controller holds the error, and no notice is shown.
    state->startVoiceCall();
    spinFor(50);
    EXPECT_EQ(DmCallController::instance().error(), "Un appel est déjà en cours.");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(requestCount(calls()), 1);

    DmCallController::instance().hangup();
    // The first call must be over before the next start, or that one would be refused locally like
    // the second and never meet the 409.
    ASSERT_TRUE(waitUntil([&] { return !DmCallController::instance().hasCall(); }));
    site->scriptOnce("POST", calls(),
                     SiteReply::wpError(409, "zvr_busy", "Lucas est déjà en communication."));
    state->startVoiceCall();
    // A refusal from the site, unlike the local one, is both kept by the controller and shown to
    // the member.
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), "Lucas est déjà en communication.");
    EXPECT_EQ(DmCallController::instance().error(), "Lucas est déjà en communication.");
}

TEST_F(PrivateConversationTest, TheMiniProfileIsAskedOnlyForAMember) {
    Opening opening;
    opening.isOnline = true;
    auto state = open(opening);
    QSignalSpy asked(state.get(), &PrivateConversationScreenState::miniProfileRequested);
    // Collects the dialog requests themselves, so that the test can read their properties and then
    // finish them.
    QList<DialogRequest *> cards;
    const QMetaObject::Connection opened =
        QObject::connect(&DialogRequests::instance(), &DialogRequests::openRequested,
                         [&cards](DialogRequest *request) { cards.append(request); });
    state->openMiniProfile();
    // The request is made during openMiniProfile() itself, so the connection can go at once. That
    // also keeps the singleton from holding a reference to the local list.
    QObject::disconnect(opened);
    ASSERT_EQ(asked.count(), 1);
    // No reply has been waited for, so these are the opener's own facts; the online flag becomes
    // the text "online".
    EXPECT_EQ(asked.first(), (QList<QVariant>{qint64(2), QString("Lucas"), QString(), QString("online")}));
    // The card itself opens, with what the conversation knows.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards[0]->dialog().fileName().endsWith("MemberMiniProfileDialog.qml"));
    EXPECT_EQ(cards[0]->properties().value("userId").toLongLong(), 2);
    EXPECT_EQ(cards[0]->properties().value("status").toString(), QString("online"));
    // Ends the request with no result, so that it does not stay open behind the rest of the test.
    cards[0]->finish(QVariant());
    Opening nobody;
    nobody.otherUserId = 0;
    auto other = open(nobody);
    QSignalSpy none(other.get(), &PrivateConversationScreenState::miniProfileRequested);
    other->openMiniProfile();
    EXPECT_EQ(none.count(), 0);
}

// Runs the same conversations in the full application, where the page makes its own state and the
// tests reach it through the "conversation" property.
class PrivateConversationViewTest : public PrivateConversationTest {
protected:
    std::unique_ptr<QmlView> view;

    // Starts the application and pushes the conversation as a page above its root. A function that
    // returns a value cannot use the ASSERT macros, so a page that never appears comes back as
    // null and callers check for that.
    QQuickItem *showPage(QVariantMap properties, QSize size = QSize(1000, 700)) {
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), size);
        EXPECT_NE(view->root(), nullptr);
        AppNavigator::instance().push(AppNavigator::page("Messenger", "PrivateConversationScreen"),
                                      properties);
        QQuickItem *screen = nullptr;
        EXPECT_TRUE(
            waitUntil([&] { return (screen = findOnTop(*view, "PrivateConversationScreen")) != nullptr; }));
        return screen;
    }
    /// Lucas's conversation as a page, once it knows the member's own id (the call button waits for
    /// it); null when it does not come to that.
    PrivateConversationScreenState *showLucasKnowingMe() {
        QQuickItem *screen = showPage(lucas(false));
        auto *state =
            screen ? screen->property("conversation").value<PrivateConversationScreenState *>() : nullptr;
        // A missing state is tested first, so that the wait never dereferences null. The id
        // arrives asynchronously, hence a wait and not a single look.
        if (!state || !waitUntil([&] { return state->myUserId() == 1; }))
            return nullptr;
        return state;
    }
    // The keys must match the names of the page's QML properties, since the navigator hands them
    // over as they are.
    static QVariantMap lucas(bool embedded) {
        return {{"otherUserId", 2},
                {"otherName", "Lucas"},
                {"avatarUrl", ""},
                {"isOnline", false},
                {"embedded", embedded}};
    }
};

TEST_F(PrivateConversationViewTest, BubblesTakeAShareOfTheWindowNotOfThePane) {
    // Eight repetitions make the text far wider than one line, so the bubble grows to its greatest
    // width and that limit can be measured.
    const QString longText = QString("Une très longue réponse sur la soirée coop d’hier soir. ").repeated(8);
    site->script("GET", conversationPath,
                 conversation(QJsonArray{QJsonObject{{"content", longText}, {"is_mine", true}},
                                         QJsonObject{{"content", "Court"}}}));
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split view" : "page");
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(1000, 700));
        ASSERT_NE(view->root(), nullptr);
        if (split) {
            // The conversation pane is 1000 - 321 px wide; the bubble's share is of the window.
            AppNavigator::instance().push(AppNavigator::page("Messenger", "PrivateMessagesScreen"),
                                          {{"wide", true}, {"embedded", true}});
            QQuickItem *tile = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (tile = findOnTop(*view, "threadTile")) != nullptr; }));
            // The object two levels above the tile is the one whose model is asked to activate row
            // 0. This opens the first thread without depending on where the tile is drawn.
            QMetaObject::invokeMethod(tile->parentItem()->parentItem()->property("model").value<QObject *>(),
                                      "activate", Q_ARG(int, 0));
        } else {
            AppNavigator::instance().push(AppNavigator::page("Messenger", "PrivateConversationScreen"),
                                          lucas(false));
        }
        QQuickItem *bubble = nullptr;
        // A bubble exists before it is laid out, so the wait also asks for a plausible width
        // before anything is measured.
        ASSERT_TRUE(
            waitUntil([&] { return (bubble = findOnTop(*view, "messageBubble")) && bubble->width() > 100; }));
        QQuickItem *screen = findOnTop(*view, "PrivateConversationScreen");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->width(), split ? 679 : 1000);
        // The page allows 780 of 1000 px, or 78 percent. The split view allows 550, or 55 percent
        // of the same window; 55 percent of the 679 px pane would be only about 373, so the check
        // tells the two apart.
        const qreal widest = split ? 550 : 780;
        EXPECT_LE(bubble->width(), widest);
        EXPECT_GE(bubble->width(), widest - 2);
        // The member's own message stands on the right.
        EXPECT_NEAR(bubble->mapToItem(screen, QPointF(bubble->width(), 0)).x(), screen->width() - 12, 1);
        // The page is popped before the view goes because the navigator outlives it; the second
        // round then starts from the root again.
        AppNavigator::instance().pop();
        view.reset();
    }
}

// What the message area shows follows where the load stands: one view at a time.
TEST_F(PrivateConversationViewTest, TheMessageAreaShowsTheWaitTheFailureTheEmptyConversationOrTheBubbles) {
    // Holding the first reply keeps the page in its loading state for as long as the test needs to
    // look at it.
    auto held = std::make_shared<SiteHold>();
    site->script("GET", conversationPath,
                 SiteReply::wpError(404, "zentrovia_dm_user", "Membre introuvable.").heldBy(held));
    QQuickItem *screen = showPage(lucas(false));
    ASSERT_NE(screen, nullptr);
    auto *state = screen->property("conversation").value<PrivateConversationScreenState *>();
    ASSERT_NE(state, nullptr);
    // Lists which of the four views are visible, an item that does not exist counting as hidden.
    // Comparing with a list of one name therefore proves that the other three are not shown.
    auto shown = [&] {
        QStringList names;
        for (const char *name :
             {"conversationSpinner", "conversationError", "conversationEmpty", "messageList"}) {
            const QQuickItem *item = findOnTop(*view, name);
            if (item && item->isVisible())
                names << name;
        }
        return names;
    };
    EXPECT_EQ(shown(), QStringList{"conversationSpinner"});
    held->release();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"conversationError"}; }))
        << shown().join(", ").toStdString();
    EXPECT_EQ(findOnTop(*view, "conversationError")->property("text").toString(), "Membre introuvable.");

    site->script("GET", conversationPath, conversation(QJsonArray{}));
    state->reload();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"conversationEmpty"}; }))
        << shown().join(", ").toStdString();

    // With the scripts gone the site answers with its own messages, which takes the area from
    // empty to the list.
    site->clearScripts();
    state->reload();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"messageList"}; }))
        << shown().join(", ").toStdString();
}

TEST_F(PrivateConversationViewTest, TheCallersBarKnowsHimOnceTheProfileAnswers) {
    // The first question about the member's profile fails, so the helper below, which waits for
    // the id, can succeed only if a failed answer is not taken as final.
    site->scriptOnce("GET", mobile("/profile"), SiteReply::wpError(503, "zvr_error", "Indisponible."));
    ASSERT_NE(showLucasKnowingMe(), nullptr);
    QQuickItem *callButton = findOnTop(*view, "voiceCallButton");
    ASSERT_NE(callButton, nullptr);
    EXPECT_TRUE(callButton->isEnabled());
    QMetaObject::invokeMethod(callButton, "clicked");
    QQuickItem *status = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (status = findOnTop(*view, "dmCallStatus")) && status->isVisible(); }));
    EXPECT_EQ(status->property("text").toString(), "Appel en cours…");
    // The bar shows the full name, while the page was opened with just "Lucas".
    EXPECT_EQ(findOnTop(*view, "dmCallLabel")->property("text").toString(), "Lucas Moreau");
    EXPECT_TRUE(findOnTop(*view, "dmCallHangup")->isVisible());
    // The side that places the call can hang up but has nothing to accept, and the call button
    // stays disabled while the call lasts.
    EXPECT_FALSE(findOnTop(*view, "dmCallAccept")->isVisible());
    EXPECT_FALSE(callButton->isEnabled());
}

// The call bar comes above a conversation read to its end: the list grows shorter, and the newest
// message stays in view.
TEST_F(PrivateConversationViewTest, TheNewestMessageStaysInViewWhenTheCallBarComes) {
    // Forty messages do not fit the page's height, so being at the end is a real scroll position
    // and not simply the whole list in view.
    QJsonArray messages;
    for (int i = 1; i <= 40; ++i)
        messages.append(
            QJsonObject{{"content", QStringLiteral("message %1").arg(i)}, {"is_mine", i % 2 == 0}});
    site->script("GET", conversationPath, conversation(messages));
    ASSERT_NE(showLucasKnowingMe(), nullptr);
    QQuickItem *list = findOnTop(*view, "messageList");
    ASSERT_NE(list, nullptr);
    // The list has to stand at its end before the bar appears, as that is the position it is
    // expected to keep.
    ASSERT_TRUE(waitUntil(
        [&] { return list->property("count").toInt() == 40 && list->property("atYEnd").toBool(); }));
    const qreal before = list->height();
    QMetaObject::invokeMethod(findOnTop(*view, "voiceCallButton"), "clicked");
    // The shrinking list is the sign that the bar has taken its space; checking the position
    // earlier would only see the old layout.
    ASSERT_TRUE(waitUntil([&] { return list->height() < before; }));
    EXPECT_TRUE(waitUntil([&] { return list->property("atYEnd").toBool(); }))
        << "the list stopped " << list->property("contentY").toDouble() << " down";
}

TEST_F(PrivateConversationViewTest, TheCallBarsButtonsAnswerMuteAndHangUp) {
    // Records what the fake media do, so that the test can follow the microphone and the release
    // of the room without real audio.
    FakeCallAudio audio;
    DmCallController::setMediaFactory(
        [&audio](const WpApiService &) { return std::make_unique<FakeDmCallMedia>(audio); });
    // The room goes before the audio it reports to, whatever the test's outcome.
    const auto cleanup = qScopeGuard([] {
        // Locals are destroyed in reverse order, so this guard, declared after the audio, runs
        // while the audio still exists. It also gives the controller back its usual poll interval
        // and media factory for later tests.
        DmCallControllerTesting::reset(kPoll);
        DmCallController::setMediaFactory({});
    });
    // The call from Lucas is on the site before the page opens, so it comes in as a ringing call
    // that can be accepted.
    const qint64 id = siteCall(2, 1);
    QQuickItem *screen = showPage(lucas(false));
    ASSERT_NE(screen, nullptr);
    QQuickItem *accept = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (accept = findOnTop(*view, "dmCallAccept")) && accept->isVisible(); }));
    EXPECT_TRUE(accept->isEnabled());
    QMetaObject::invokeMethod(accept, "clicked");
    ASSERT_TRUE(waitUntil([&] { return audio.micOpen; }));
    QQuickItem *status = findOnTop(*view, "dmCallStatus");
    QQuickItem *microphone = findOnTop(*view, "dmCallMicrophone");
    // Both items are found before the microphone is shown, so the pointers can be taken now and
    // its visibility waited for next.
    ASSERT_TRUE(status && microphone);
    ASSERT_TRUE(waitUntil([&] { return microphone->isVisible(); }));
    EXPECT_EQ(status->property("text").toString(), "En communication");
    EXPECT_EQ(microphone->property("tip").toString(), "Couper le micro");

    QMetaObject::invokeMethod(microphone, "clicked");
    ASSERT_TRUE(waitUntil([&] { return status->property("text").toString() == "Micro coupé"; }));
    EXPECT_EQ(microphone->property("tip").toString(), "Activer le micro");

    QMetaObject::invokeMethod(findOnTop(*view, "dmCallHangup"), "clicked");
    // Hanging up has to reach three places: the controller drops the call, the site's record
    // becomes "ended", and the media are disposed of exactly once with the microphone closed.
    ASSERT_TRUE(waitUntil([&] { return !DmCallController::instance().hasCall(); }));
    EXPECT_EQ(callOnSite(id)->status, "ended");
    ASSERT_TRUE(waitUntil([&] { return audio.disposed == 1; }));
    EXPECT_FALSE(audio.micOpen);
}

TEST_F(PrivateConversationViewTest, TheComposerPostsToTheOtherMemberWithoutVoiceOrVideo) {
    QQuickItem *screen = showPage(lucas(false));
    ASSERT_NE(screen, nullptr);
    QQuickItem *bar = findOnTop(*view, "conversationComposer");
    ASSERT_NE(bar, nullptr);
    auto *composer = bar->property("composerState").value<MessageComposerState *>();
    ASSERT_NE(composer, nullptr);
    EXPECT_FALSE(composer->offersAudio());
    EXPECT_FALSE(composer->offersVideo());
    composer->chooseGif(QStringLiteral("https://media.klipy.com/gg.gif"));
    composer->setText(QStringLiteral("  GG !  "));
    composer->submit();
    ASSERT_TRUE(waitUntil([&] { return !site->requestsTo(mobile("/messages/send")).isEmpty(); }));
    // The spaces around the typed text are gone, and the GIF chosen beforehand travels in the same
    // message.
    EXPECT_EQ(site->requestsTo(mobile("/messages/send")).last().body,
              R"({"content":"GG !","recipient_id":2,"gif_url":"https://media.klipy.com/gg.gif"})");
    // The site has the request before the composer has its answer, so the text is checked only
    // after sending has ended.
    ASSERT_TRUE(waitUntil([&] { return !composer->sending(); }));
    EXPECT_TRUE(composer->text().isEmpty());
}

} // namespace
