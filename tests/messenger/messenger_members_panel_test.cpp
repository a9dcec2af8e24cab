/*
 * Checks who may act on whom in a server's member list, how a reply becomes rows in sections, and
 * how the panel's state loads, refreshes and edits that list. The rule tests work on small JSON
 * texts alone, while the others run the state against a local site and script its replies where
 * timing or failure matters. No view is present: the fixture records the dialog and page requests
 * and can finish the dialogs through `answer`. Requests still open at the end are finished in
 * TearDown before the panel is destroyed.
 */
#include "messenger/members/messenger_members_panel_state.h"
#include "messenger_site_state.h"
#include "services/app_activity.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "widgets/app_navigator.h"
#include "widgets/dialog_requests.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The list of server 1. Adding a slash and a user id gives the path for changing a role (POST) or
// expelling a member (DELETE).
const QString kMembers = QStringLiteral("/wp-json/zentrovia/v1/messenger/servers/1/members");

// Goes through the same parsing as a reply, so missing, null and odd fields are read here as they
// would be from the site.
MessengerMember member(const char *json) {
    return MessengerMember::fromJson(QJsonDocument::fromJson(json).object());
}

// Text that is not valid JSON gives an empty array and no error, so a slip in a test's JSON shows
// up as missing members.
QJsonArray entries(const char *json) {
    return QJsonDocument::fromJson(json).array();
}

/// The members of a reply's list.
QList<MessengerMember> membersOf(const char *json) {
    // value() needs a reply that has a list; one is put in here, so it is present even when it is
    // empty.
    return MessengerMembersReply::fromJson(QJsonObject{{"members", entries(json)}}).members.value();
}

TEST(MembersPanelRules, WhoMayActOnWhomAndWhatTheSheetOffers) {
    // One pairing of the viewer's role with an entry of the list. The sheet is compared only when
    // the entry is actionable.
    struct Case {
        const char *myRole;
        const char *entry;
        bool actionable;
        QStringList sheet; ///< empty: no sheet
    };
    const QStringList none;
    // An admin can act on neither the owner nor another admin, and an entry whose role is owner is
    // out of reach even for an owner. A null role counts as member, so the owner is offered
    // "promote". The unknown role "moderator" can be expelled but is offered neither promotion nor
    // demotion, as there is no known step up or down from it.
    const QList<Case> cases{
        {"member", R"({"user_id":2,"role":"owner"})", false, none},
        {"member", R"({"user_id":2,"role":"admin"})", false, none},
        {"member", R"({"user_id":2,"role":"member"})", false, none},
        {"", R"({"user_id":2,"role":"member"})", false, none},
        {"admin", R"({"user_id":2,"role":"owner"})", false, none},
        {"admin", R"({"user_id":2,"role":"admin"})", false, none},
        {"admin", R"({"user_id":2,"role":"member"})", true, {"profile", "kick"}},
        {"admin", R"({"user_id":2})", true, {"profile", "kick"}},
        {"admin", R"({"user_id":2,"role":"moderator"})", true, {"profile", "kick"}},
        {"owner", R"({"user_id":1,"role":"owner"})", false, none},
        {"owner", R"({"user_id":2,"role":"admin"})", true, {"profile", "demote", "kick"}},
        {"owner", R"({"user_id":2,"role":"member"})", true, {"profile", "promote", "kick"}},
        {"owner", R"({"user_id":2,"role":null})", true, {"profile", "promote", "kick"}},
        {"owner", R"({"user_id":2,"role":"moderator"})", true, {"profile", "kick"}},
    };
    for (const Case &c : cases) {
        // Puts the pairing into any failure message of this round; without it, a failure would not
        // say which row of the table it came from.
        SCOPED_TRACE(std::string(c.myRole) + " on " + c.entry);
        const MessengerMember m = member(c.entry);
        EXPECT_EQ(MembersPanelRules::canActOn(c.myRole, m), c.actionable);
        if (c.actionable) {
            EXPECT_EQ(MembersPanelRules::menuEntries(c.myRole, m), c.sheet);
        }
    }
    EXPECT_TRUE(MembersPanelRules::canManage("owner"));
    EXPECT_TRUE(MembersPanelRules::canManage("admin"));
    EXPECT_FALSE(MembersPanelRules::canManage("member"));
    // Roles are compared by exact case, so a capital letter is enough to lose the right to manage.
    EXPECT_FALSE(MembersPanelRules::canManage("Owner"));
}

TEST(MembersPanelRules, SectionsByRoleInTheSitesOrder) {
    // Nine entries, of which the text and the number are dropped. Among the seven left, a missing
    // role counts as member and "moderator" belongs to no section, so the headers add up to 1 + 2
    // + 3 = 6. A blank name becomes "Membre", " DND " is trimmed and put in lower case, and
    // is_online serves when there is no status.
    const QList<MessengerMember> members = membersOf(R"([
        {"user_id":4,"display_name":"Zoé","role":"member"},
        {"user_id":1,"display_name":"Camille","role":"owner"},
        {"user_id":3,"display_name":"Bastien","role":"admin"},
        "not a member", 12,
        {"user_id":5,"display_name":"  ","role":"member","is_online":true},
        {"user_id":6,"display_name":"Ana","role":"admin","status":" DND "},
        {"user_id":7,"display_name":"Modo","role":"moderator"},
        {"user_id":8,"display_name":"Yann"}
    ])");
    ASSERT_EQ(members.size(), 7) << "entries that are no map are skipped";

    QStringList shown;
    // Flattens the rows into text so that order, headers, gaps and rights are compared in one go.
    // The ⋮ marks a row the viewer may act on; camille's has none, since she is the owner.
    for (const MembersPanelRow &row : MembersPanelRules::rows(members, "owner")) {
        if (row.kind == MembersPanelRow::Kind::Header)
            shown.append(row.label);
        else if (row.kind == MembersPanelRow::Kind::Gap)
            shown.append("gap");
        else
            shown.append(row.label + (row.actionable ? " ⋮" : "") + " " + row.member.presence);
    }
    // Bastien stays ahead of Ana because the site listed him first: the rows are grouped by role
    // but not sorted by name.
    EXPECT_EQ(shown, QStringList({"PROPRIÉTAIRE — 1", "Camille offline", "gap", "ADMINISTRATEURS — 2",
                                  "Bastien ⋮ offline", "Ana ⋮ dnd", "gap", "MEMBRES — 3", "Zoé ⋮ offline",
                                  "Membre ⋮ online", "Yann ⋮ offline"}))
        << shown.join(" | ").toStdString();

    // No owner nor admin: the members' header alone; nobody: its count of 0.
    const QList<MembersPanelRow> plain =
        MembersPanelRules::rows(membersOf(R"([{"user_id":4,"role":"member"}])"), "member");
    // One header and one member: a gap stands only between two sections, never ahead of the first.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].label, QString("MEMBRES — 1"));
    EXPECT_FALSE(plain[1].actionable);
    const QList<MembersPanelRow> empty = MembersPanelRules::rows({}, "owner");
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].label, QString("MEMBRES — 0"));
}

/// The stand-in site with its demo servers, signed in as camille (owner of server 1, where lucas is
/// a member). Dialogs are answered by the test: `answer` sees each request as it opens.
class MembersPanelTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        // The first server with camille (owner) and lucas only, as these cases count on.
        site->store<MessengerSiteState>().servers[0].members.resize(2);
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
        // Each request is recorded before `answer` sees it, because an answer may finish it on the
        // spot and it is released after that. With no `answer` set, the dialog stays open until
        // TearDown.
        dialogConnection = QObject::connect(
            &DialogRequests::instance(), &DialogRequests::openRequested, [this](DialogRequest *request) {
                dialogs.append({request->dialog().fileName(), request->properties()});
                pending.append(request);
                if (answer)
                    answer(request);
            });
        pageConnection = QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested,
                                          [this](NavigationRequest *request) { pages.append(request); });
    }
    void TearDown() override {
        // These lambdas hold `this` and were connected without a receiver object, so Qt would not
        // drop them when the fixture dies. They are cut first, so that nothing done below adds to
        // the lists while they are being walked.
        QObject::disconnect(dialogConnection);
        QObject::disconnect(pageConnection);
        for (const QPointer<NavigationRequest> &page : pages) {
            // The QPointer is null if the request has been released already, and a request that
            // was answered must not be finished twice.
            if (page && !page->finished())
                page->finish();
        }
        for (const QPointer<DialogRequest> &dialog : pending) {
            if (dialog && !dialog->finished())
                dialog->finish();
        }
        panel.reset();
        spinFor(50);
        // The foreground flag and the refresh period are shared by the whole process and outlive
        // the fixture. Left as a test set them, they would change the tests that run after it.
        AppActivity::instance().setForeground(true);
        MessengerMembersPanelStateTesting::resetRefreshPeriod();
        SiteTest::TearDown();
    }

    // Builds the panel the way QML would: properties first, then componentComplete(), which the
    // QML engine calls once the initial values are set. With `wait` false it returns while the
    // first load is still running, so that a test can watch that load. With `wait` true it also
    // returns after a failed load, so the caller checks the status if it matters.
    MessengerMembersPanelState &start(const QString &role = QStringLiteral("member"), bool wait = true) {
        panel = std::make_unique<MessengerMembersPanelState>();
        // Follows the model's signals during the whole test and reports a change that breaks the
        // rules of Qt's item models. It is attached before the first reply so that the first
        // insertion is checked too.
        tester = std::make_unique<QAbstractItemModelTester>(panel->rows());
        panel->setServerId(1);
        panel->setMyRole(role);
        panel->componentComplete();
        if (wait) {
            EXPECT_TRUE(waitUntil([&] { return panel->status() != LoadState::Loading; }));
        }
        return *panel;
    }
    // Counts the requests for the list since the start of the test, answered or not. Changes to
    // one member go to a longer path and are not included. Tests compare it with an earlier value.
    int loads() const { return int(site->requestsTo(kMembers).size()); }
    // Empty when no notification is visible. It does not tell a new text from one that is still
    // showing, so it proves something only when the expected text differs from the one before.
    std::string notification() const {
        const TransientNotifications &notifications = TransientNotifications::instance();
        return notifications.visible() ? notifications.text().toStdString() : std::string();
    }
    // Turns a user id into a row number, with headers and gaps counted. For an owner 1 and a
    // member 2 the rows are header, owner, gap, header, member, so rowOf(1) is 1 and rowOf(2) is
    // 4. An unknown id gives -1, and an entry without an id is found as 0.
    int rowOf(qint64 userId) const {
        const QList<MembersPanelRow> &rows = panel->rows()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].kind == MembersPanelRow::Kind::Member && rows[i].member.userId == userId)
                return i;
        }
        return -1;
    }
    // The members as "id:role" in the order the state holds them, which lets one comparison cover
    // who is there, in what role and where.
    QStringList roles() const {
        QStringList list;
        for (const MessengerMember &m : panel->members())
            list.append(QStringLiteral("%1:%2").arg(m.userId).arg(m.role));
        return list;
    }
    MessengerSiteState &siteState() { return site->store<MessengerSiteState>(); }

    std::unique_ptr<MessengerMembersPanelState> panel;
    std::unique_ptr<QAbstractItemModelTester> tester;
    /// What each dialog was opened with (a request is released once it finished).
    struct Opened {
        QString file;
        QVariantMap properties;
    };
    QList<Opened> dialogs;
    // Kept next to `dialogs` because a request may be gone by the time a test looks at it: this
    // list serves to finish the open ones, the other to check what was asked.
    QList<QPointer<DialogRequest>> pending;
    QList<QPointer<NavigationRequest>> pages;
    // Called inside the signal that opens the dialog, so a dialog can be finished before the call
    // that asked for it goes on. Lambdas that capture a test's locals by reference see later
    // changes to them.
    std::function<void(DialogRequest *)> answer;
    QMetaObject::Connection dialogConnection;
    QMetaObject::Connection pageConnection;
};

TEST_F(MembersPanelTest, AVisibleLoadShowsItsProgressThenTheListAndTheSitesRole) {
    // The delay keeps the load running long enough to check the loading state. The panel starts as
    // "member" while the reply says "owner", so the role seen afterwards shows which of the two
    // counts.
    site->scriptOnce("GET", kMembers,
                     SiteReply::json(QJsonObject{{"members", entries(R"([{"user_id":1,"role":"owner"},
                                                                          {"user_id":2,"role":"member"}])")},
                                                 {"my_role", "owner"}})
                         .withDelay(300));
    MessengerMembersPanelState &state = start("member", false);
    EXPECT_EQ(state.status(), LoadState::Loading);
    EXPECT_EQ(state.countText(), QString("…"));
    ASSERT_TRUE(waitUntil([&] { return state.status() == LoadState::Ready; }));
    EXPECT_EQ(state.countText(), QString("2"));
    EXPECT_EQ(state.myRole(), QString("owner")) << "the site's my_role wins over the opener's";
    // The new role reaches the rows as well: with the opener's "member" this row would not be
    // actionable.
    EXPECT_TRUE(state.rows()->rows().at(rowOf(2)).actionable);

    // An empty my_role and a reply without one keep the role in force.
    site->scriptOnce("GET", kMembers,
                     SiteReply::json(QJsonObject{{"members", QJsonArray()}, {"my_role", ""}}));
    runSync(state.loadAndWait());
    EXPECT_EQ(state.myRole(), QString("owner"));
    EXPECT_EQ(state.countText(), QString("0"));
    site->scriptOnce("GET", kMembers, SiteReply::json(QJsonObject{{"members", "none"}}));
    runSync(state.loadAndWait());
    EXPECT_EQ(state.myRole(), QString("owner"));

    // A failed silent load changes nothing; a failed visible one shows its text.
    site->script("GET", kMembers, SiteReply::wpError(500, "zvr_down", "Service en panne."));
    // A reply set with script() stays until clearScripts(), unlike scriptOnce(), so the same error
    // answers this load and the two that follow.
    runSync(state.loadAndWait(true));
    EXPECT_EQ(state.status(), LoadState::Ready);
    EXPECT_EQ(state.errorText(), QString());
    runSync(state.loadAndWait());
    EXPECT_EQ(state.status(), LoadState::Failed);
    EXPECT_EQ(state.errorText(), QString("Service en panne."));
    // A silent failure after it keeps the error; the next visible load clears it as it starts.
    runSync(state.loadAndWait(true));
    EXPECT_EQ(state.status(), LoadState::Failed);
    EXPECT_EQ(state.errorText(), QString("Service en panne."));
    site->clearScripts();
    // The task is kept and not awaited yet. A QCoro task runs at once up to its first suspension,
    // so the loading status and the cleared error can be read before the reply arrives.
    QCoro::Task<> reload = state.loadAndWait();
    EXPECT_EQ(state.status(), LoadState::Loading);
    EXPECT_EQ(state.errorText(), QString());
    runSync(std::move(reload));
    EXPECT_EQ(state.status(), LoadState::Ready);
    // With the scripts gone the site answers from its own data again, where SetUp left two
    // members.
    EXPECT_EQ(state.count(), 2);
}

// A list arrives as one insertion, and a refresh that brings it again tells the view nothing; a
// member whose state changed reports his row alone.
TEST_F(MembersPanelTest, ARefreshReportsOnlyWhatChanged) {
    const auto reply = [](const char *lucasStatus) {
        return SiteReply::json(QJsonObject{
            {"members", QJsonArray{QJsonObject{{"user_id", 1}, {"role", "owner"}, {"status", "online"}},
                                   QJsonObject{{"user_id", 2}, {"role", "member"}, {"status", lucasStatus}},
                                   QJsonObject{{"user_id", 3}, {"role", "member"}, {"status", "offline"}}}},
            {"my_role", "owner"}});
    };
    site->script("GET", kMembers, reply("idle"));
    // Does not wait for the load, so that the spies below are attached before the first rows
    // arrive.
    MessengerMembersPanelState &state = start("owner", false);
    MembersPanelListModel *rows = state.rows();
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(rows, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy members(&state, &MessengerMembersPanelState::membersChanged);
    ASSERT_TRUE(waitUntil([&] { return state.status() == LoadState::Ready; }));
    // The empty list's header stood alone: the rows come in around it, in two runs at most, and
    // only the header's count changes in place; no member reports his state again.
    EXPECT_LE(inserted.count(), 2);
    for (const QList<QVariant> &change : changed) {
        const int row = change[0].toModelIndex().row();
        EXPECT_EQ(rows->index(row).data(MembersPanelListModel::KindRole).toString(), QString("header"))
            << row;
    }
    changed.clear();
    EXPECT_EQ(rows->index(rowOf(2)).data(MembersPanelListModel::PresenceRole).toString(), QString("idle"));

    inserted.clear();
    members.clear();
    runSync(state.loadAndWait(true));
    // One sum over every kind of signal: the same reply again must cause none of them,
    // membersChanged included.
    EXPECT_EQ(inserted.count() + changed.count() + removed.count() + moved.count() + reset.count() +
                  members.count(),
              0);

    site->script("GET", kMembers, reply("dnd"));
    runSync(state.loadAndWait(true));
    EXPECT_EQ(inserted.count() + removed.count() + moved.count() + reset.count(), 0);
    ASSERT_FALSE(changed.isEmpty());
    // The first two arguments of dataChanged are the top left and bottom right cells of the
    // change. Both must be on lucas's row, or the signal would cover his neighbours too.
    for (const QList<QVariant> &change : changed) {
        EXPECT_EQ(change[0].toModelIndex().row(), rowOf(2));
        EXPECT_EQ(change[1].toModelIndex().row(), rowOf(2));
    }
    EXPECT_EQ(rows->index(rowOf(2)).data(MembersPanelListModel::PresenceRole).toString(), QString("dnd"));
}

TEST_F(MembersPanelTest, ARoleChangeTakesTheRepliesListOrReloadsSilently) {
    MessengerMembersPanelState &state = start("owner");
    ASSERT_EQ(roles(), QStringList({"1:owner", "2:member"}));

    // The site's reply carries the list: no reload.
    int before = loads();
    runSync(state.setRole(state.members()[1], "admin"));
    // Reads the site's own data, which proves that the change was really sent and not just made in
    // the panel.
    EXPECT_EQ(siteState().servers[0].members[1].role, QString("admin"));
    EXPECT_EQ(roles(), QStringList({"1:owner", "2:admin"}));
    EXPECT_EQ(notification(), "Promu administrateur.");
    // A reload that must not happen gives nothing to wait for, so it gets 100 ms to show up before
    // the requests are counted.
    spinFor(100);
    EXPECT_EQ(loads(), before);

    // A reply without `members` (an empty success): a silent reload brings the list.
    before = loads();
    site->scriptOnce("POST", kMembers + "/2", SiteReply::empty(204));
    // The scripted 204 answers in place of the site's own handler, so the role is changed by hand.
    // The reload then has something new to bring.
    siteState().servers[0].members[1].role = QStringLiteral("member");
    runSync(state.setRole(state.members()[1], "member"));
    EXPECT_EQ(notification(), "Rétrogradé en membre.");
    // Both conditions are needed: the count shows that one reload was sent, and the roles show
    // that its reply was taken over.
    ASSERT_TRUE(waitUntil([&] {
        return loads() == before + 1 && roles() == QStringList({"1:owner", "2:member"});
    }));
    EXPECT_EQ(state.status(), LoadState::Ready) << "the reload is silent";

    // A refusal keeps the list and says why.
    site->scriptOnce("POST", kMembers + "/2", SiteReply::wpError(403, "zvr_forbidden", "Action refusée."));
    runSync(state.setRole(state.members()[1], "admin"));
    EXPECT_EQ(notification(), "Action refusée.");
    EXPECT_EQ(roles(), QStringList({"1:owner", "2:member"}));

    // An entry without a user id sends nothing.
    const int posts = int(site->requestsTo(kMembers + "/0").size());
    // A missing user id is read as 0, so a request for this entry would go to the path that ends
    // in /0. That is the one counted before and after.
    runSync(state.setRole(member(R"({"display_name":"Fantôme"})"), "admin"));
    EXPECT_EQ(int(site->requestsTo(kMembers + "/0").size()), posts);
}

TEST_F(MembersPanelTest, AnExpulsionIsConfirmedFirstAndNamesCeMembreWithoutAName) {
    MessengerMembersPanelState &state = start("owner");
    QString question;
    bool confirm = false;
    // `confirm` and `question` are captured by reference: each call below can choose its answer
    // beforehand and read the text that was shown afterwards. The checks on the file and labels
    // run for every question asked.
    answer = [&](DialogRequest *request) {
        EXPECT_EQ(request->dialog().fileName(), QString("ConfirmDialog.qml"));
        EXPECT_EQ(request->properties().value("heading").toString(), QString("Expulser"));
        EXPECT_EQ(request->properties().value("confirmLabel").toString(), QString("Expulser"));
        question = request->properties().value("text").toString();
        // An empty QVariant is what a dismissed dialog returns, and it must count as a refusal.
        request->finish(confirm ? QVariant(true) : QVariant());
    };

    // Dismissed: nothing sent.
    runSync(state.kick(state.members()[1]));
    EXPECT_EQ(question, QString("Expulser Lucas Moreau du serveur ?"));
    EXPECT_EQ(site->requestsTo(kMembers + "/2").size(), 0);

    confirm = true;
    runSync(state.kick(state.members()[1]));
    EXPECT_EQ(roles(), QStringList({"1:owner"}));
    // The member is gone from the site's data too, not just from the panel.
    EXPECT_EQ(siteState().servers[0].members.size(), 1);
    EXPECT_EQ(notification(), "Lucas Moreau a été expulsé.");

    // Without a display name: "ce membre" in the question and in the notification.
    site->scriptOnce("DELETE", kMembers + "/9", SiteReply::json(QJsonObject{{"success", true}}));
    // User 9 is in neither the list nor the site's data. The scripted DELETE stands for the site's
    // success, so only the texts for a nameless member are checked.
    runSync(state.kick(member(R"({"user_id":9,"role":"member"})")));
    EXPECT_EQ(question, QString("Expulser ce membre du serveur ?"));
    EXPECT_EQ(notification(), "ce membre a été expulsé.");

    // No user id: no question, no request.
    const int asked = int(dialogs.size());
    runSync(state.kick(member(R"({"user_id":0,"display_name":"Fantôme"})")));
    EXPECT_EQ(int(dialogs.size()), asked);
}

TEST_F(MembersPanelTest, ALoadAskedBeforeAnExpulsionDoesNotBringTheMemberBack) {
    MessengerMembersPanelState &state = start("owner");
    // The tick's load leaves first and answers late with the list from before the expulsion.
    auto tick = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kMembers,
                     SiteReply::json(QJsonObject{{"members", entries(R"([{"user_id":1,"role":"owner"},
                                                                          {"user_id":2,"role":"member"}])")},
                                                 {"my_role", "owner"}})
                         .heldBy(tick));
    const int before = loads();
    // Started but not awaited: its reply is held, so the expulsion below runs from start to end
    // while this load is still open.
    state.load(true);
    answer = [](DialogRequest *request) { request->finish(true); };
    runSync(state.kick(state.members()[1]));
    EXPECT_EQ(roles(), QStringList({"1:owner"}));
    // Makes sure that the held request has reached the site. Otherwise its late reply might never
    // come, and the check after release() would pass without testing anything.
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1; }));
    tick->release();
    // Long enough for the old reply to arrive and be handled. If it were used, "2:member" would be
    // back in the list.
    spinFor(600);
    EXPECT_EQ(roles(), QStringList({"1:owner"})) << "the late list of before the expulsion is dropped";
    // The next load shows the site's list again.
    runSync(state.loadAndWait(true));
    EXPECT_EQ(roles(), QStringList({"1:owner"}));
}

TEST_F(MembersPanelTest, TicksRefreshSilentlyOnlyInTheForeground) {
    // Set before the panel is built, so that its refresh starts with the short period.
    MessengerMembersPanelStateTesting::setRefreshPeriod(120ms);
    MessengerMembersPanelState &state = start("owner");
    ASSERT_TRUE(state.refreshRunning());
    AppActivity::instance().setForeground(false);
    spinFor(100); // a tick's request already on its way may still land
    // The count to beat is taken after those 100 ms, so that a request already under way when the
    // application left the foreground is not held against it. The 500 ms below would hold about
    // four ticks of 120 ms.
    const int background = loads();
    spinFor(500);
    EXPECT_EQ(loads(), background) << "no request while in the background";
    AppActivity::instance().setForeground(true);
    ASSERT_TRUE(waitUntil([&] { return loads() > background; }));
    // A tick loads silently, so the status must not go back to Loading while the rows are
    // refreshed.
    EXPECT_EQ(state.status(), LoadState::Ready);
}

TEST_F(MembersPanelTest, ATapOpensTheMiniProfileAndTheSheetRunsItsAnswer) {
    // Three entries that differ on purpose: a name with blanks around it and an explicit status,
    // an id given as text with only is_online, and one with no id at all.
    site->script("GET", kMembers,
                 SiteReply::json(QJsonObject{{"members", entries(R"([
        {"user_id":1,"display_name":" Camille ","username":"camille","role":"owner","status":"idle"},
        {"user_id":"2","display_name":"Lucas","role":"member","is_online":true,"avatar_url":"https://zentrovia.local/a.png"},
        {"display_name":"Sans id","role":"member"}
    ])")},
                                             {"my_role", "owner"}}));
    MessengerMembersPanelState &state = start("owner");
    ASSERT_EQ(state.count(), 3);

    answer = [](DialogRequest *request) { request->finish(); };
    // openMember() takes a row number and not a user id, hence rowOf().
    state.openMember(rowOf(1));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].file, QString("MemberMiniProfileDialog.qml"));
    const QVariantMap card = dialogs[0].properties;
    EXPECT_EQ(card.value("userId").toLongLong(), 1);
    EXPECT_EQ(card.value("displayName").toString(), QString("Camille"));
    EXPECT_EQ(card.value("status").toString(), QString("idle"));
    EXPECT_EQ(card.value("username").toString(), QString("camille"));
    EXPECT_EQ(card.value("role").toString(), QString("owner"));

    // A text id is read leniently; the entry without one opens nothing.
    state.openMember(rowOf(2));
    ASSERT_EQ(dialogs.size(), 2);
    // lucas has no status in the reply, so "online" comes from is_online, and his missing username
    // reads as empty text.
    EXPECT_EQ(dialogs[1].properties.value("status").toString(), QString("online"));
    EXPECT_EQ(dialogs[1].properties.value("username").toString(), QString());
    // The entry without an id is found as user 0, so this is a real row and not the -1 of an
    // unknown member.
    state.openMember(rowOf(0));
    EXPECT_EQ(dialogs.size(), 2);

    // The owner's row opens no sheet; lucas's sheet offers what the owner may do.
    state.showMemberMenu(rowOf(1));
    EXPECT_EQ(dialogs.size(), 2);
    // The sheet answers with the key of the chosen entry, and the state then runs that action.
    // Here "profile" leads to a page request.
    answer = [](DialogRequest *request) { request->finish(QStringLiteral("profile")); };
    state.showMemberMenu(rowOf(2));
    ASSERT_EQ(dialogs.size(), 3);
    EXPECT_EQ(dialogs[2].file, QString("MemberActionSheet.qml"));
    EXPECT_EQ(dialogs[2].properties.value("memberName").toString(), QString("Lucas"));
    EXPECT_EQ(dialogs[2].properties.value("roleLabel").toString(), QString("Membre"));
    EXPECT_EQ(dialogs[2].properties.value("entries").toStringList(),
              QStringList({"profile", "promote", "kick"}));
    // The action runs only after the sheet has finished, so the page may be asked for a little
    // later than the call returns.
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    EXPECT_EQ(pages[0]->page().fileName(), QString("PublicProfileScreen.qml"));
    EXPECT_EQ(pages[0]->properties().value("userId").toLongLong(), 2);
    // lucas has no username, and the key is then left out of the page's properties.
    EXPECT_FALSE(pages[0]->properties().contains("username"));

    // The entry without an id: "Voir le profil" and "Expulser" do nothing.
    runSync(state.runMenuAction(state.members()[2], "profile"));
    runSync(state.runMenuAction(state.members()[2], "kick"));
    // Gives a page or a question that must not open the time to appear before both counts are
    // compared.
    spinFor(50);
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(dialogs.size(), 3);

    // The sheet names the member as his row does: decoded, and "Membre" for a blank name.
    answer = [](DialogRequest *request) { request->finish(); };
    // User 9 is not in the panel's list: the sheet is built from the member passed in, not looked
    // up by id.
    runSync(state.showMemberMenuAndWait(member(R"({"user_id":9,"display_name":"Zoé &amp; Co"})")));
    runSync(state.showMemberMenuAndWait(member(R"({"user_id":9,"display_name":"  "})")));
    ASSERT_EQ(dialogs.size(), 5);
    EXPECT_EQ(dialogs[3].properties.value("memberName").toString(), QString("Zoé & Co"));
    EXPECT_EQ(dialogs[4].properties.value("memberName").toString(), QString("Membre"));
}

TEST_F(MembersPanelTest, TheOpenersRoleAndAnotherServer) {
    MessengerMembersPanelState &state = start("member");
    // The panel was started as "member"; the first reply has already put the site's role in its
    // place.
    EXPECT_EQ(state.myRole(), QString("owner"));
    state.setMyRole(QString());
    EXPECT_EQ(state.myRole(), QString("owner")) << "an empty role from the opener changes nothing";
    // A role that is not empty does replace the one from the site, until a reply brings another.
    // The rows are worked out again with it.
    state.setMyRole("admin");
    EXPECT_EQ(state.myRole(), QString("admin"));
    EXPECT_FALSE(state.rows()->rows().at(rowOf(1)).actionable);

    // Another server: a visible load, the old list shown until the reply.
    const QString otherMembers = QStringLiteral("/wp-json/zentrovia/v1/messenger/servers/2/members");
    site->scriptOnce("GET", otherMembers,
                     SiteReply::json(QJsonObject{{"members", entries(R"([{"user_id":2,"role":"owner"}])")},
                                                 {"my_role", "admin"}})
                         .withDelay(200));
    // Only the id changes, and that alone starts the load. The delay on the reply leaves time to
    // see that server 1's two members are still shown meanwhile.
    state.setServerId(2);
    EXPECT_EQ(state.status(), LoadState::Loading);
    EXPECT_EQ(state.count(), 2);
    ASSERT_TRUE(waitUntil([&] { return state.status() == LoadState::Ready; }));
    EXPECT_EQ(roles(), QStringList({"2:owner"}));

    // A slow reply for the server left behind does not replace the list of the one shown.
    auto leftBehind = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kMembers,
                     SiteReply::json(QJsonObject{{"members", entries(R"([{"user_id":1,"role":"owner"}])")}})
                         .heldBy(leftBehind));
    // Two changes with no wait between them: the request for server 1 is held and still open when
    // server 2 is asked for. The script for server 2 has been used up, so the site answers from
    // its own data.
    state.setServerId(1);
    state.setServerId(2);
    ASSERT_TRUE(waitUntil([&] { return state.status() == LoadState::Ready; }));
    // Released only after server 2's list is in, so it is the last reply to arrive. If it were
    // taken, the list would read "1:owner" instead.
    leftBehind->release();
    spinFor(500);
    EXPECT_EQ(roles(), QStringList({"2:owner", "1:admin"}));
}

} // namespace
