#include "messenger/direct/compose_message_sheet_state.h"
#include "messenger/direct/dm_thread_list_model.h"
#include "messenger/direct/private_messages_screen_state.h"
#include "messenger/private_messages_fixture.h"
#include "services/member_facts.h"
#include "services/member_session.h"
#include "widgets/app_navigator.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <algorithm>

namespace {

// Parses one row as the site would send it. A literal that is not valid JSON gives an empty object
// instead of an error, so a typo here shows up as an entry without id or name.
DmThreadEntry thread(const char *json) {
    return DmThreadEntry::fromJson(QJsonDocument::fromJson(json).object());
}

// Keeps the order given, since the tests on moves depend on which row comes first.
QList<DmThreadEntry> threads(std::initializer_list<const char *> rows) {
    QList<DmThreadEntry> list;
    for (const char *row : rows)
        list.append(thread(row));
    return list;
}

// Same row literals as `threads`, but left as raw JSON, so that the page does its own parsing when
// the reply arrives.
QJsonArray threadsJson(std::initializer_list<const char *> rows) {
    QJsonArray list;
    for (const char *row : rows)
        list.append(QJsonDocument::fromJson(row).object());
    return list;
}

// Wraps the rows in a successful reply; an empty array makes a load that succeeds with no threads,
// which is not a failure.
SiteReply threadsReply(const QJsonArray &rows) {
    return SiteReply::json(QJsonObject{{"success", true}, {"threads", rows}});
}

// Reads the names through the model's role, top row first, so a comparison checks both the order
// and what a view would be given.
QStringList names(const DmThreadListModel &model) {
    QStringList list;
    for (int row = 0; row < model.count(); ++row)
        list << model.data(model.index(row), DmThreadListModel::NameRole).toString();
    return list;
}

// Runs each row in both layouts, because only the chevron depends on the split view. The name
// falls back from display name to login to "Membre", and the subtitle from preview to date to
// nothing.
TEST(DmThreadList, EachTileShowsTheSitesCountsAndTheSubtitleRule) {
    struct Case {
        const char *json;
        const char *name, *subtitle;
        int unread;
        bool online, openable, chevronAlone;
    };
    // The second row shows that a numeric id with a fraction still opens a thread. The third shows
    // that a number 1 counts as online and that a date which cannot be parsed is shown as it came.
    // The fourth keeps its chevron although it cannot be opened: its count "3" is text, so it
    // reads as 0 unread, and the chevron follows the count.
    const QList<Case> cases = {
        {R"({"other_user_id":2,"other_display_name":"Lucas","unread_count":3,"last_preview":"Salut","is_online":true})",
         "Lucas", "Salut", 3, true, true, false},
        {R"({"other_user_id":2.9,"other_login":"lucas","unread_count":0,"last_date_gmt":"2026-12-14 18:07:03"})",
         "lucas", "14 décembre 2026", 0, false, true, true},
        {R"({"other_user_id":4,"last_preview":"","last_date_gmt":"14/12","is_online":1})", "Membre", "14/12",
         0, false, true, true},
        // Counts and ids that are not numbers count as missing.
        {R"({"other_user_id":"4","unread_count":"3","last_preview":"Bonjour"})", "Membre", "Bonjour", 0,
         false, false, true},
        {R"({"other_display_name":"Sans id","unread_count":1})", "Sans id", "", 1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        for (const bool split : {false, true}) {
            // A new model for every pass, so that neither the layout nor the rows of the previous
            // pass carry over.
            DmThreadListModel model;
            model.setSplitView(split);
            model.replace({thread(c.json)});
            const QModelIndex row = model.index(0);
            EXPECT_EQ(row.data(DmThreadListModel::NameRole).toString().toStdString(), c.name);
            EXPECT_EQ(row.data(DmThreadListModel::SubtitleRole).toString().toStdString(), c.subtitle);
            EXPECT_EQ(row.data(DmThreadListModel::UnreadCountRole).toInt(), c.unread);
            EXPECT_EQ(row.data(DmThreadListModel::OnlineRole).toBool(), c.online);
            EXPECT_EQ(row.data(DmThreadListModel::OpenableRole).toBool(), c.openable);
            // A chevron only in the list alone, and only on read threads.
            EXPECT_EQ(row.data(DmThreadListModel::ChevronRole).toBool(), c.chevronAlone && !split);
        }
    }
}

// The tester aborts the run if the model breaks the row-change contract of QAbstractItemModel, so
// the moves below are checked for consistency as well as for their number.
TEST(DmThreadList, ANewListMovesAndUpdatesRowsInsteadOfRebuildingThem) {
    DmThreadListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.replace(threads({R"({"other_user_id":2,"other_display_name":"Lucas"})",
                           R"({"other_user_id":3,"other_display_name":"Inès"})",
                           R"({"other_display_name":"Sans id"})"}));
    // The spies come after the first fill, so its own signals are not in the counts.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // The same list again changes nothing.
    model.replace(model.threads());
    // A sum of zero means each of the three is zero, as counts cannot be negative. Resets are
    // checked once, at the end, for both replacements.
    EXPECT_EQ(moves.count() + inserts.count() + changes.count(), 0);

    // Inès writes: her thread moves up with its new preview; a new member joins; "Sans id" leaves.
    model.replace(threads({R"({"other_user_id":3,"other_display_name":"Inès","last_preview":"Coucou"})",
                           R"({"other_user_id":2,"other_display_name":"Lucas"})",
                           R"({"other_user_id":9,"other_login":"theo"})"}));
    // Rows 2, 3 and one without id become 3, 2, 9: one move, one insertion and one removal, with
    // no spy on the removal.
    EXPECT_EQ(names(model), QStringList({"Inès", "Lucas", "theo"}));
    EXPECT_EQ(model.index(0).data(DmThreadListModel::SubtitleRole).toString(), "Coucou");
    EXPECT_EQ(resets.count(), 0);
    // Moving row 1 above row 0 is enough: the other thread slides down without a move of its own.
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(inserts.count(), 1);

    // The selection follows the member, not the row.
    model.setSplitView(true);
    // Member 2 was first in the original list and now stands in row 1, so a selection kept by row
    // number would mark the wrong tile.
    model.setSelectedUserId(2);
    EXPECT_TRUE(model.index(1).data(DmThreadListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.index(0).data(DmThreadListModel::SelectedRole).toBool());
}

// Facts about a member reach the model from outside `replace`, so it has to find the row by member
// id. The second list swaps the first two rows to catch an index left over from the first one.
TEST(DmThreadList, AMembersNewCountOrPresenceRedrawsHisRowOnly) {
    MemberFacts &facts = MemberFacts::instance();
    // The facts outlive a test; counts or presence noted earlier would alter the rows built here.
    facts.clear();
    DmThreadListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.replace(threads({R"({"other_user_id":2,"other_display_name":"Lucas","unread_count":1})",
                           R"({"other_user_id":3,"other_display_name":"Inès"})",
                           R"({"other_user_id":9,"other_login":"theo"})"}));
    // Inès writes: her thread moves up, and each member is found where his row now stands.
    model.replace(threads({R"({"other_user_id":3,"other_display_name":"Inès"})",
                           R"({"other_user_id":2,"other_display_name":"Lucas","unread_count":1})",
                           R"({"other_user_id":9,"other_login":"theo"})"}));
    // Created after both lists are in, so that only the three facts below can be counted.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    facts.noteThreadUnread(2, 0); // lucas's conversation was read in another view
    facts.notePresence(9, QStringLiteral("idle"));
    facts.notePresence(5, QStringLiteral("online")); // nobody listed
    // Two signals for three facts: the one about member 5 matches no row and emits nothing.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].toModelIndex(), model.index(1));
    EXPECT_EQ(changes[0][1].toModelIndex(), model.index(1));
    // The chevron is listed with the count because it depends on it: going from 1 unread to 0 can
    // bring it into view. Name and subtitle are left out, as they did not change.
    EXPECT_EQ(changes[0][2].value<QList<int>>(),
              (QList<int>{DmThreadListModel::UnreadCountRole, DmThreadListModel::ChevronRole}));
    EXPECT_EQ(changes[1][0].toModelIndex(), model.index(2));
    EXPECT_EQ(changes[1][1].toModelIndex(), model.index(2));
    EXPECT_EQ(model.index(1).data(DmThreadListModel::UnreadCountRole).toInt(), 0);
    // The presence noted was "idle", which counts as online for the tile.
    EXPECT_TRUE(model.index(2).data(DmThreadListModel::OnlineRole).toBool());

    // A new selection redraws the rows it leaves and reaches.
    model.setSplitView(true);
    model.setSelectedUserId(2);
    // Drops the signals of the layout change and of the first selection, leaving those of the step
    // from member 2 to member 9.
    changes.clear();
    model.setSelectedUserId(9);
    ASSERT_EQ(changes.count(), 2);
    // The row that loses the selection, row 1, is announced before row 2, which gains it.
    EXPECT_EQ(changes[0][0].toModelIndex(), model.index(1));
    EXPECT_EQ(changes[1][0].toModelIndex(), model.index(2));
    EXPECT_TRUE(model.index(2).data(DmThreadListModel::SelectedRole).toBool());
    facts.clear();
}

// Drives the page's state without its QML. `start` gives a page already loading, and the tests
// then wait on `loaded` or on the site's request log.
class PrivateMessagesScreenTest : public PrivateMessagesTest {
protected:
    /// A page with its refresh ticking every `refreshMs` from its start; a test that counts its
    /// requests gives a period no wait of its reaches.
    std::unique_ptr<PrivateMessagesScreenState> start(bool wide, int refreshMs = 80) {
        auto state = std::make_unique<PrivateMessagesScreenState>();
        // Layout and period are set before `componentComplete`, in the order a QML engine would
        // follow; with no engine here, the call is made by hand.
        state->setWide(wide);
        state->setRefreshIntervalMs(refreshMs);
        state->componentComplete();
        return state;
    }
    // True for a failed or empty load too, so the tests check the exact status after waiting on
    // it.
    static bool loaded(PrivateMessagesScreenState &state) { return state.status() != LoadState::Loading; }
    const QString threadsPath = mobile("/messages/threads");
};

TEST_F(PrivateMessagesScreenTest, AFailedFirstLoadShowsItsTextUntilALaterLoadSucceeds) {
    // Answers a single request; later ones get the site's own list, which is what lets the next
    // tick succeed.
    site->scriptOnce("GET", threadsPath, SiteReply::wpError(500, "zvr_error", "Messagerie indisponible."));
    // No tick before the first reply: a tick that overtook it would be the one shown.
    auto state = start(true, 60000);
    // The reply can only arrive once the event loop runs, so the waiting state is certain here.
    EXPECT_EQ(state->status(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    EXPECT_EQ(state->status(), LoadState::Failed);
    EXPECT_EQ(state->errorText(), "Messagerie indisponible.");

    // The next silent tick succeeds: camille's thread with lucas shows, the error is gone.
    state->setRefreshIntervalMs(80);
    // The new period applies to the page already running: the tick comes after 80 ms and not at
    // the end of the 60 s it was started with.
    ASSERT_TRUE(waitUntil([&] { return state->threads()->count() > 0; }));
    EXPECT_EQ(state->status(), LoadState::Ready);
    EXPECT_TRUE(state->errorText().isEmpty());

    // With threads shown, a failed manual reload keeps them and says nothing.
    site->script("GET", threadsPath, SiteReply::wpError(500, "zvr_error", "Messagerie indisponible."));
    state->reload();
    EXPECT_EQ(state->status(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    // The manual reload does pass through Loading, but falls back to Ready and not to Failed
    // because there are threads to show.
    EXPECT_EQ(state->status(), LoadState::Ready);
    EXPECT_TRUE(state->errorText().isEmpty());
    EXPECT_EQ(state->threads()->count(), 1);

    // A failing silent tick changes nothing either.
    QSignalSpy changes(state.get(), &PrivateMessagesScreenState::changed);
    const int asked = requestCount(threadsPath);
    // Waits for two more requests after the spy is in place, then leaves 100 ms for the last
    // refusal to arrive, so at least one whole failed tick is covered.
    ASSERT_TRUE(waitUntil([&] { return requestCount(threadsPath) >= asked + 2; }));
    spinFor(100);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(state->threads()->count(), 1);
}

TEST_F(PrivateMessagesScreenTest, EmptyListAndBackgroundTicks) {
    site->script("GET", threadsPath, threadsReply({}));
    auto state = start(false);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    // A successful load without threads has its own status, apart from Ready and Failed.
    EXPECT_EQ(state->status(), LoadState::Empty);

    AppActivity::instance().setForeground(false);
    // Lets a request already on its way reach the site before the log is cleared; otherwise it
    // would count against the background.
    spinFor(100);
    site->clearRequests();
    // Five periods of 80 ms, long enough for a tick that ignored the background to show up.
    spinFor(400);
    EXPECT_EQ(requestCount(threadsPath), 0);
    AppActivity::instance().setForeground(true);
    ASSERT_TRUE(waitUntil([&] { return requestCount(threadsPath) > 0; }, 1000));
}

TEST_F(PrivateMessagesScreenTest, SignedOutTheTicksAskTheSiteNothingUntilTheMemberIsBack) {
    auto state = start(true);
    // Two requests prove that the ticks were running, so the silence checked below comes from
    // signing out.
    ASSERT_TRUE(waitUntil([&] { return requestCount(threadsPath) >= 2; }));
    // Takes the login cookie away without telling the page: the ticks have to notice it by
    // themselves.
    WpApiServiceTesting::resetJar();
    spinFor(100);
    site->clearRequests();
    spinFor(400);
    EXPECT_EQ(requestCount(threadsPath), 0);

    // Only the cookie comes back, with no reload of the session or the page, so the request
    // awaited next is a tick that has resumed.
    signIn(1);
    EXPECT_TRUE(waitUntil([&] { return requestCount(threadsPath) > 0; }, 1000));
}

TEST_F(PrivateMessagesScreenTest, ThreadsOpenInTheSplitViewOrAsPagesAndOnlyWithAMember) {
    site->script(
        "GET", threadsPath,
        threadsReply(threadsJson({R"({"other_user_id":2,"other_display_name":"Lucas","avatar_url":"a.png",)"
                                  R"("is_online":true})",
                                  R"({"other_display_name":"Sans id"})"})));
    // The requests are not owned here; a QPointer turns null if one is destroyed, where a plain
    // pointer would dangle.
    QList<QPointer<NavigationRequest>> pushed;
    QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested, &context,
                     [&](NavigationRequest *request) { pushed.append(request); });

    auto split = start(true);
    ASSERT_TRUE(waitUntil([&] { return split->threads()->count() == 2; }));
    split->selectThread(1);
    // Row 1 has no member id, so selecting it changes nothing and 0 still means that no
    // conversation is open.
    EXPECT_EQ(split->selectedUserId(), 0);
    // Goes through the model's `activate` this time, which must end in the same selection as
    // `selectThread`.
    split->threads()->activate(0);
    EXPECT_EQ(split->selectedUserId(), 2);
    EXPECT_EQ(split->selectedName(), "Lucas");
    // A reload that no longer lists him keeps his conversation open.
    site->script("GET", threadsPath, threadsReply({}));
    split->reload();
    ASSERT_TRUE(waitUntil([&] { return split->threads()->count() == 0; }));
    EXPECT_EQ(split->selectedUserId(), 2);
    EXPECT_TRUE(pushed.isEmpty());
    // This page ticks every 80 ms; it is destroyed so that its requests do not mix with those
    // counted for the next page.
    split.reset();

    site->script(
        "GET", threadsPath,
        threadsReply(threadsJson({R"({"other_user_id":2,"other_display_name":"Lucas","avatar_url":"a.png",)"
                                  R"("is_online":true})",
                                  R"({"other_display_name":"Sans id"})"})));
    // With a 60 s period no tick can add a request or a status change to the exact counts at the
    // end.
    auto alone = start(false, 60000);
    ASSERT_TRUE(waitUntil([&] { return alone->threads()->count() == 2; }));
    alone->selectThread(1);
    EXPECT_TRUE(pushed.isEmpty());
    alone->selectThread(0);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_TRUE(pushed[0]->page().toString().endsWith("/Messenger/PrivateConversationScreen.qml"));
    EXPECT_EQ(pushed[0]->properties(), (QVariantMap{{"otherUserId", 2},
                                                    {"otherName", "Lucas"},
                                                    {"avatarUrl", "a.png"},
                                                    {"isOnline", true},
                                                    {"embedded", false}}));
    // The list alone hands the conversation to a pushed page and keeps no selection of its own.
    EXPECT_EQ(alone->selectedUserId(), 0);

    // Closing the conversation page reloads the list, and not silently: it goes through the
    // waiting state.
    spinFor(50);
    site->clearRequests();
    QList<LoadState::Value> statuses;
    QObject::connect(alone.get(), &PrivateMessagesScreenState::changed, &context,
                     [&] { statuses.append(alone->status()); });
    pushed[0]->finish();
    // Exactly two notifications are expected, Loading then Ready; a silent reload would not give
    // the first.
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, (QList<LoadState::Value>{LoadState::Loading, LoadState::Ready}));
    EXPECT_EQ(requestCount(threadsPath), 1);
}

TEST_F(PrivateMessagesScreenTest, AReplyOvertakenByALaterReloadIsNotApplied) {
    // One-time scripts are used up in order of arrival: first an empty list, then the held empty
    // list, then the one with the thread.
    site->scriptOnce("GET", threadsPath, threadsReply({}));
    auto state = start(true, 60000);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    // A slow reload with the old list, then a quick one with the thread just written to.
    auto slowReload = std::make_shared<SiteHold>();
    site->scriptOnce("GET", threadsPath, threadsReply({}).heldBy(slowReload));
    site->scriptOnce("GET", threadsPath,
                     threadsReply(threadsJson({R"({"other_user_id":2,"other_display_name":"Lucas"})"})));
    state->conversationSent();
    // The held script has to be taken by this request before the next reload leaves, or the two
    // replies could change places.
    ASSERT_TRUE(waitUntil([&] { return requestCount(threadsPath) == 2; }));
    state->reload();
    ASSERT_TRUE(waitUntil([&] { return state->threads()->count() == 1; }));
    slowReload->release();
    // Time for the released reply to arrive; if it were applied, the count would drop back to 0.
    spinFor(450);
    // First load, reload after sending and manual reload: dropping the late reply does not cause
    // another request.
    EXPECT_EQ(requestCount(threadsPath), 3);
    EXPECT_EQ(state->threads()->count(), 1);
}

TEST_F(PrivateMessagesScreenTest, TheOwnIdIsAskedAgainAfterALoadWhileItIsUnknown) {
    const QString profile = mobile("/profile");
    // The refusal covers one request, so a second one finds the profile and gives the id.
    site->scriptOnce("GET", profile, SiteReply::wpError(503, "zvr_error", "Indisponible."));
    auto state = start(true);
    ASSERT_TRUE(waitUntil([&] { return requestCount(profile) >= 1 && loaded(*state); }));
    ASSERT_TRUE(waitUntil([&] { return state->myUserId() == 1; }));
    // Once known, loads stop asking.
    const int asked = requestCount(profile);
    // At least the refused request and the one that succeeded. The 300 ms that follow span three
    // more ticks of the list, none of which may ask for the profile.
    EXPECT_GE(asked, 2);
    spinFor(300);
    EXPECT_EQ(requestCount(profile), asked);
}

TEST_F(PrivateMessagesScreenTest, AnotherMemberSigningInLeavesNothingOfThePreviousOne) {
    // Loads the first member into the session beforehand, so that the reload further down is seen
    // as a change of member.
    runSync(MemberSession::instance().reload());
    auto state = start(true, 60000);
    ASSERT_TRUE(waitUntil([&] { return state->threads()->count() == 1 && state->myUserId() == 1; }));
    state->selectThread(0);
    EXPECT_EQ(state->selectedUserId(), 2);

    // lucas signs in on this machine: camille's threads must not stay on screen while his load.
    signIn(2);
    auto lucasThreads = std::make_shared<SiteHold>();
    // Scripted before the session reload, since that reload is what makes the page ask again.
    // Holding the reply keeps the page in its waiting state long enough to look at it.
    site->scriptOnce("GET", threadsPath, threadsReply({}).heldBy(lucasThreads));
    runSync(MemberSession::instance().reload());
    // Checked while the new list is still held back, so the rows and the selection were dropped on
    // the change of member and not by the reply.
    EXPECT_EQ(state->threads()->count(), 0);
    EXPECT_EQ(state->selectedUserId(), 0);
    EXPECT_EQ(state->status(), LoadState::Loading);
    lucasThreads->release();
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    EXPECT_EQ(state->status(), LoadState::Empty);
    EXPECT_EQ(state->myUserId(), 2);
    MemberSession::resetForTesting();
}

TEST_F(PrivateMessagesScreenTest, ASignInReachesAPageOpenedWhileNobodyWas) {
    WpApiServiceTesting::resetJar();
    runSync(MemberSession::instance().reload());
    ASSERT_FALSE(MemberSession::instance().signedIn());
    auto state = start(true, 60000);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    // A page opened by a guest ends its first load as a failure and does not stay waiting.
    EXPECT_EQ(state->status(), LoadState::Failed);

    // A reload asked as a guest is still on its way when she signs in: its refusal is not hers.
    auto guest = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", threadsPath,
        SiteReply::wpError(401, "rest_not_logged_in", "Vous n’êtes pas connecté.").heldBy(guest));
    QList<WpApiServiceTesting::SentRequest> sent;
    // Records on the client's side, because the site's log tells when a request came in but not
    // when its reply was handled.
    WpApiServiceTesting::recordRequests(&sent);
    state->reload();
    // The guest's reload has to reach the site and take the held refusal before the sign-in
    // starts; otherwise the member's own request could receive it.
    ASSERT_TRUE(waitUntil([&] { return requestCount(threadsPath) == 2; }));
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    ASSERT_TRUE(waitUntil([&] { return state->threads()->count() > 0; }));
    guest->release();
    // A finish time still at its default means the reply is pending. Once every threads request
    // has one, the late refusal has come in and the checks below are meaningful.
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(sent.begin(), sent.end(), [&](const auto &request) {
            return request.url.path() != threadsPath ||
                   request.finished != std::chrono::steady_clock::time_point{};
        });
    }));
    spinFor(50);
    // `sent` is a local list, so recording stops before it goes out of scope.
    WpApiServiceTesting::recordRequests(nullptr);
    EXPECT_EQ(state->status(), LoadState::Ready);
    EXPECT_GT(state->threads()->count(), 0);
    EXPECT_TRUE(state->errorText().isEmpty());
    EXPECT_EQ(state->myUserId(), 1);
    MemberSession::resetForTesting();
}

TEST_F(PrivateMessagesScreenTest, TheComposeSheetNeedsBothFieldsAndKeepsThemOnFailure) {
    const QString send = mobile("/messages/send");
    ComposeMessageSheetState sheet;
    QSignalSpy sent(&sheet, &ComposeMessageSheetState::sent);
    // Spaces and line breaks alone count as empty, for either field.
    const QList<std::pair<QString, QString>> blanks = {{"   ", "Salut"}, {"lucas", " \n "}, {"", ""}};
    for (const auto &[recipient, message] : blanks) {
        sheet.setRecipient(recipient);
        sheet.setMessage(message);
        sheet.submit();
        EXPECT_EQ(shown.last(), "Destinataire et message requis.");
    }
    EXPECT_EQ(requestCount(send), 0);

    sheet.setRecipient("  personne ");
    sheet.setMessage(" Bonjour ! ");
    sheet.submit();
    // `submit` raises the flag before any reply, so it can be read without waiting.
    EXPECT_TRUE(sheet.sending());
    ASSERT_TRUE(waitUntil([&] { return !sheet.sending(); }));
    EXPECT_EQ(shown.last(), "Destinataire introuvable.");
    // The fields stay exactly as typed, spaces included; trimming applies to what is sent.
    EXPECT_EQ(sheet.recipient(), "  personne ");
    EXPECT_EQ(sheet.message(), " Bonjour ! ");
    EXPECT_EQ(sent.count(), 0);
    // Compared as exact text, so the order of the keys counts as well as the trimmed values.
    EXPECT_EQ(site->requestsTo(send).last().body, R"({"content":"Bonjour !","recipient_login":"personne"})");

    sheet.setRecipient(" lucas ");
    // The message is still there from the failed attempt, so correcting the recipient is enough to
    // send.
    sheet.submit();
    ASSERT_TRUE(waitUntil([&] { return sent.count() == 1; }));
    // The signal carries the id found by the site and the recipient as typed, without its outer
    // spaces.
    EXPECT_EQ(sent.first(), (QList<QVariant>{qint64(2), QString("lucas")}));
    EXPECT_FALSE(sheet.sending());
}

TEST_F(PrivateMessagesScreenTest, TheComposeSheetSendsNothingWhileTheSiteCannotBeReached) {
    const QString send = mobile("/messages/send");
    // A retry after 60 s cannot fall within the test, so the outage ends at the explicit reload
    // and not on its own.
    MemberSession::setRetryDelaysForTesting(std::chrono::seconds(60), std::chrono::seconds(60));
    // Starts from a session that has reached the site; the spy created next then sees a single
    // change when the outage begins.
    runSync(MemberSession::instance().reload());
    ComposeMessageSheetState sheet;
    QSignalSpy reach(&sheet, &ComposeMessageSheetState::siteUnreachableChanged);
    QSignalSpy sent(&sheet, &ComposeMessageSheetState::sent);
    sheet.setRecipient("lucas");
    sheet.setMessage("Bonjour !");
    // An HTML error page in place of the JSON profile is what makes the session report the site as
    // unreachable. It is used once, so the reload further down gets a normal profile.
    site->scriptOnce("GET", mobile("/profile"), SiteReply::html("<p>Erreur critique</p>", 500));
    runSync(MemberSession::instance().reload());
    ASSERT_TRUE(sheet.siteUnreachable());
    EXPECT_EQ(reach.count(), 1);
    sheet.submit();
    // `submit` stops before the sending state: no request leaves and both fields keep their text.
    EXPECT_FALSE(sheet.sending());
    EXPECT_EQ(requestCount(send), 0);
    EXPECT_EQ(sheet.recipient(), "lucas");
    EXPECT_EQ(sheet.message(), "Bonjour !");

    runSync(MemberSession::instance().reload());
    ASSERT_FALSE(sheet.siteUnreachable());
    sheet.submit();
    ASSERT_TRUE(waitUntil([&] { return sent.count() == 1; }));
    // The delays are static and would otherwise stay at 60 s for the tests that follow.
    MemberSession::setRetryDelaysForTesting(std::chrono::seconds(2), std::chrono::seconds(60));
}

// What the list pane shows follows where the load stands: one view at a time.
TEST_F(PrivateMessagesScreenTest, TheListPaneShowsTheWaitTheFailureTheEmptyListOrTheThreads) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    ASSERT_NE(view.root(), nullptr);
    // Kept for every request of the phase: the hub below may load its own list too.
    auto held = std::make_shared<SiteHold>();
    site->script("GET", threadsPath,
                 SiteReply::wpError(503, "zvr_unavailable", "Messagerie indisponible.").heldBy(held));
    AppNavigator::instance().push(AppNavigator::page("Messenger", "PrivateMessagesScreen"),
                                  {{"wide", false}, {"embedded", false}});
    QQuickItem *screen = nullptr;
    // The lambda also stores the item it finds, so `screen` is set as soon as the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (screen = findOnTop(view, "PrivateMessagesScreen")) != nullptr; }));
    auto *state = screen->property("threadsState").value<PrivateMessagesScreenState *>();
    ASSERT_NE(state, nullptr);
    // Lists which of the four views are visible, in a fixed order; equality with a single name
    // therefore proves that the other three are hidden. It hides the fixture's `shown`, which
    // collects notifications.
    auto shown = [&] {
        QStringList names;
        for (const char *name : {"threadsSpinner", "threadsError", "threadsEmpty", "threadList"}) {
            const QQuickItem *item = findOnTop(view, name);
            if (item && item->isVisible())
                names << name;
        }
        return names;
    };
    EXPECT_EQ(shown(), QStringList{"threadsSpinner"});
    held->release();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"threadsError"}; }))
        << shown().join(", ").toStdString();
    EXPECT_EQ(findOnTop(view, "threadsError")->property("text").toString(), "Messagerie indisponible.");

    // Replaces the held refusal for all later requests, so the reload leads to the empty view.
    site->script("GET", threadsPath, threadsReply({}));
    state->reload();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"threadsEmpty"}; }))
        << shown().join(", ").toStdString();

    // The site's own list: lucas's thread. A manual reload with threads shown keeps them in view.
    site->clearScripts();
    state->reload();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"threadList"}; }))
        << shown().join(", ").toStdString();
    auto slow = std::make_shared<SiteHold>();
    site->script("GET", threadsPath, threadsReply({}).heldBy(slow));
    state->reload();
    // The reply is held, so the state is waiting here, yet the list stays and the spinner does not
    // take its place.
    EXPECT_EQ(shown(), QStringList{"threadList"});
    slow->release();
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"threadsEmpty"}; }))
        << shown().join(", ").toStdString();
}

TEST_F(PrivateMessagesScreenTest, TheSplitViewOpensTheNewConversationUnderTheNameAsTyped) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    ASSERT_NE(view.root(), nullptr);
    // Wide and embedded, the screen shows the conversation beside the list and does not push a
    // page for it.
    AppNavigator::instance().push(AppNavigator::page("Messenger", "PrivateMessagesScreen"),
                                  {{"wide", true}, {"embedded", true}});
    QQuickItem *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = findOnTop(view, "PrivateMessagesScreen")) != nullptr; }));
    auto *state = screen->property("threadsState").value<PrivateMessagesScreenState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(waitUntil([&] { return loaded(*state); }));
    // With nobody selected the second pane holds the placeholder, so the conversation found later
    // can only come from the message sent.
    EXPECT_EQ(findOnTop(view, "PrivateConversationScreen"), nullptr);
    EXPECT_NE(findOnTop(view, "noConversationSelected"), nullptr);

    QMetaObject::invokeMethod(screen, "openCompose");
    QQuickItem *sheetItem = nullptr;
    // The recipient field appearing shows that the sheet is open. It is looked up in the whole
    // view, while the sheet itself is found by name among the screen's child objects.
    ASSERT_TRUE(waitUntil([&] { return (sheetItem = view.find("composeRecipient")) != nullptr; }));
    QObject *sheet = screen->findChild<QObject *>(QStringLiteral("composeMessageSheet"));
    ASSERT_NE(sheet, nullptr);
    auto *compose = sheet->property("composeState").value<ComposeMessageSheetState *>();
    ASSERT_NE(compose, nullptr);
    // Capitals and outer spaces tell the typed name apart from the login: the site still finds
    // member 2, and the title becomes "LUCAS", trimmed but not replaced by the stored spelling.
    compose->setRecipient(" LUCAS ");
    compose->setMessage("On se fait une partie ?");
    compose->submit();

    QQuickItem *conversation = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (conversation = findOnTop(view, "PrivateConversationScreen")) != nullptr; }));
    EXPECT_EQ(conversation->property("otherUserId").toInt(), 2);
    EXPECT_EQ(conversation->property("otherName").toString(), "LUCAS");
    EXPECT_TRUE(conversation->property("embedded").toBool());
    // A successful send closes the sheet and selects the member, so the list and the open
    // conversation agree.
    EXPECT_FALSE(sheet->property("opened").toBool());
    EXPECT_EQ(state->selectedUserId(), 2);
}

} // namespace
