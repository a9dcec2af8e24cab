#include "community/community_notifications_flow.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "ui_support/test_qml.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using SiteRoutePrefix::kCommunity;
using SiteRoutePrefix::kMobile;

class CommunityNotificationsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        view = std::make_unique<QmlView>(testQmlUrl("CommunityNotificationsGallery.qml"), QSize(900, 700));
        ASSERT_NE(view->root(), nullptr);
        // The flow belongs to the test page and is only borrowed, so the pointer must not be used
        // once the view has been reset.
        flow = view->root()->property("flow").value<CommunityNotificationsFlow *>();
        ASSERT_NE(flow, nullptr);
        // As the home page: every sheet ends with a reload of the badge.
        flow->setFollowUp([this]() -> QCoro::Task<> {
            ++followUps;
            flow->reloadUnreadCount();
            co_return;
        });
    }
    void TearDown() override {
        // The page is destroyed before the base class takes down the site that its requests go to.
        view.reset();
        SiteTest::TearDown();
    }

    void signIn() {
        // Plants the cookie of a session opened directly in the site's account store for account
        // 1, so no login request appears in the log.
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(1));
    }
    QObject *sheetObject() const {
        // Searches all QObjects and not just items, because a Qt Quick popup is a QObject but not
        // a QQuickItem.
        for (QObject *object : view->root()->findChildren<QObject *>()) {
            if (object->objectName() == QLatin1String("notificationsSheet"))
                return object;
        }
        return nullptr;
    }
    // A sheet that has not been created counts as closed. For a Qt Quick popup, opened turns true
    // only when the enter transition has finished.
    bool sheetOpen() const {
        QObject *s = sheetObject();
        return s && s->property("opened").toBool();
    }
    void press() {
        QQuickItem *button = view->find("notificationsButton");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(view->window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }
    void pressAndWaitForTheSheet() {
        press();
        ASSERT_TRUE(QmlView::waitFor([&] { return sheetOpen(); })); // risen: its opening has ended
    }
    // A press sets running() before it returns, so this can be called straight after one. The flag
    // drops when the sequence ends, whether after the follow-up or on a failure.
    bool waitUntilDone() {
        return QmlView::waitFor([&] { return !flow->running(); });
    }
    // The list and the marking share one path, so the marks are whatever is not a GET: 8 requests
    // of which 4 are GETs give 4 marks.
    int marks() const { return int(site->requestsTo(kCommunity + "/notifications").size()) - fetches(); }
    int fetches() const {
        int n = 0;
        for (const SiteRequest &r : site->requestsTo(kCommunity + "/notifications"))
            n += r.method == "GET" ? 1 : 0;
        return n;
    }
    int profileFetches() const { return int(site->requestsTo(kMobile + "/profile").size()); }
    /// The visible items of that name in the window (the sheet's overlay included), top to bottom.
    QList<QQuickItem *> shown(const QString &name) const {
        QList<QQuickItem *> found = visibleItems(view->window->contentItem(), name);
        // The item tree need not follow the order on screen, so the items are sorted by their y
        // position in the scene.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }
    QStringList shownTexts(const QString &name, const char *property = "text") const {
        QStringList texts;
        for (QQuickItem *item : shown(name))
            texts.append(item->property(property).toString());
        return texts;
    }

    std::unique_ptr<QmlView> view;
    CommunityNotificationsFlow *flow = nullptr;
    int followUps = 0;
};

// Closes the sheet by button, Escape, a click outside and a downward drag. Each round expects
// exactly one more marking, one more follow-up and one more profile fetch.
TEST_F(CommunityNotificationsTest, EveryWayOfClosingTheSheetMarksAllReadOnceThenTheBadgeFollows) {
    signIn();
    // The third entry has an empty message, for which the sheet shows the title "Notification".
    site->script("GET", kCommunity + "/notifications", SiteReply::rawJson(R"({"notifications": [
        {"message": "Lucas Moreau a aimé ta publication.", "type": "like", "read": 0},
        {"message": "Bienvenue !", "type": "info", "read": 1},
        {"message": "", "read": true}]})"));
    // Each closure looks its item up when it is called, once that round's sheet is open, so no
    // pointer is kept from one sheet to the next.
    const std::function<void()> closings[] = {
        [&] {
            QQuickItem *close = view->find("closeNotifications");
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(view->window, Qt::LeftButton, {},
                              close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        },
        [&] { QTest::keyClick(view->window, Qt::Key_Escape); },
        [&] { QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(450, 70)); }, // beside it
        [&] {
            QQuickItem *header = view->find("bottomSheetHeader");
            ASSERT_NE(header, nullptr);
            const QPoint start = header->mapToScene(QPointF(header->width() / 2, 10)).toPoint();
            QTest::mousePress(view->window, Qt::LeftButton, {}, start);
            // Ten moves of 30 pixels, 20 ms apart, pull the header 300 pixels down, to the point
            // where the button is released.
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(view->window, start + QPoint(0, 30 * step), 20);
            QTest::mouseRelease(view->window, Qt::LeftButton, {}, start + QPoint(0, 300), 20);
        },
    };
    int round = 0;
    for (const auto &close : closings) {
        SCOPED_TRACE(round);
        ++round;
        pressAndWaitForTheSheet();
        EXPECT_EQ(shownTexts("notificationTitle"),
                  QStringList({"Lucas Moreau a aimé ta publication.", "Bienvenue !", "Notification"}));
        EXPECT_EQ(marks(), round - 1); // nothing marked while it is open
        // Taken before the closing, so that the one extra profile fetch can be put down to this
        // round's follow-up.
        const int profilesBefore = profileFetches();
        close();
        ASSERT_TRUE(waitUntilDone());
        EXPECT_FALSE(sheetOpen());
        EXPECT_EQ(marks(), round);
        EXPECT_EQ(followUps, round);
        // The follow-up does not await its reload, so the request may arrive after the flow has
        // ended and has to be waited for.
        ASSERT_TRUE(QmlView::waitFor([&] { return profileFetches() == profilesBefore + 1; }));
        // The marking came before the badge's reload.
        const QList<SiteRequest> log = site->requests();
        qsizetype lastMark = -1, lastProfile = -1;
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].method == "POST" && log[i].path == kCommunity + "/notifications")
                lastMark = i;
            if (log[i].path == kMobile + "/profile")
                lastProfile = i;
        }
        EXPECT_LT(lastMark, lastProfile);
        // The last request on this path is the POST of this round, since the list is not fetched
        // again until the next press.
        EXPECT_EQ(site->requestsTo(kCommunity + "/notifications").last().formValue("read_all"), "1");
    }
    EXPECT_EQ(fetches(), 4);
    // Everything is read now: the stand-in's profile counts none, and the badge is gone.
    EXPECT_EQ(flow->unreadCount(), 0);
    EXPECT_EQ(flow->badgeText(), "");
}

TEST_F(CommunityNotificationsTest, AnEmptyListSaysSoAndIsStillMarkedRead) {
    signIn();
    // An object where an array is expected reads as an empty list, not as an error. Closing the
    // sheet still sends the marking, though there is nothing to mark.
    site->script("GET", kCommunity + "/notifications", SiteReply::rawJson(R"({"notifications": {}})"));
    pressAndWaitForTheSheet();
    QQuickItem *none = view->find("noNotifications");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->property("text").toString(), "Aucune notification.");
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilDone());
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(followUps, 1);
}

TEST_F(CommunityNotificationsTest, AFailedFetchSaysSoAndOpensNoSheet) {
    // Nobody signed in: the site refuses.
    site->script("GET", kMobile + "/profile",
                 SiteReply::rawJson(R"({"profile": {"unread_notifications": 4}})"));
    signIn();
    flow->reloadUnreadCount();
    ASSERT_TRUE(QmlView::waitFor([&] { return flow->unreadCount() == 4; }));
    WpApiServiceTesting::resetJar();
    press();
    // The flow has to end by itself here: with no sheet there is no closing to end it.
    ASSERT_TRUE(waitUntilDone());
    EXPECT_FALSE(sheetOpen());
    EXPECT_TRUE(TransientNotifications::instance().visible());
    EXPECT_EQ(TransientNotifications::instance().text(), "Erreur: Connexion requise.");
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(followUps, 0);
    EXPECT_EQ(flow->unreadCount(), 4); // the badge keeps its count
}

TEST_F(CommunityNotificationsTest, AFailedMarkingEndsSilentlyAndKeepsTheBadge) {
    signIn();
    site->script("GET", kMobile + "/profile",
                 SiteReply::rawJson(R"({"profile": {"unread_notifications": "12"}})"));
    flow->reloadUnreadCount();
    ASSERT_TRUE(QmlView::waitFor([&] { return flow->unreadCount() == 12; }));
    site->script("POST", kCommunity + "/notifications", SiteReply::json(QJsonObject{}, 500));
    pressAndWaitForTheSheet();
    const int profiles = profileFetches();
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilDone());
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(followUps, 0);
    // Leaves time for a profile fetch that should not come. After a failed marking the follow-up
    // is skipped, so the count of requests stays as it was.
    spinFor(200);
    EXPECT_EQ(profileFetches(), profiles);
    // The sheet listed the stand-in's one unread notification: the badge said so, and keeps it.
    EXPECT_EQ(flow->badgeText(), "1");
    EXPECT_FALSE(TransientNotifications::instance().visible());
}

TEST_F(CommunityNotificationsTest, APressWhileTheSequenceRunsDoesNothingAndAClosedPageEndsIt) {
    signIn();
    // Holding the list reply keeps the sequence in its first step while the extra presses arrive.
    // A single fetch at the end shows that they started nothing.
    auto fetch = std::make_shared<SiteHold>();
    site->script("GET", kCommunity + "/notifications",
                 SiteReply::rawJson(R"({"notifications": []})").heldBy(fetch));
    press();
    press();
    EXPECT_TRUE(flow->running());
    press();
    fetch->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return sheetOpen(); }));
    EXPECT_EQ(fetches(), 1);
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilDone());

    // The page goes while the fetch runs: no sheet, no notification, nothing marked.
    site->script("GET", kCommunity + "/notifications",
                 SiteReply::rawJson(R"({"notifications": []})").withDelay(300));
    press();
    // Destroys the page with its fetch pending. The flow came from this view, so from here on only
    // the site's log and the global notification are consulted.
    view.reset();
    // Waits past the 300 ms delay so that the answer comes in after the page is gone. The one mark
    // counted below is from the first sheet.
    spinFor(600);
    EXPECT_EQ(marks(), 1);
    EXPECT_FALSE(TransientNotifications::instance().visible());
}

TEST_F(CommunityNotificationsTest, TheUnreadCountAndItsBadge) {
    struct Count {
        const char *sent; ///< the profile's `unread_notifications`, as JSON ("" leaves it out)
        qint64 count;
        const char *badge;
    };
    // Whole numbers count, also when written as 7.0 or as a string with spaces or a plus sign.
    // Fractions, hexadecimal, words, booleans, null, arrays and a missing field give 0. The badge
    // shows 1 to 99 as they are and "99+" from 100 on; for zero or less it is empty, so -3 is kept
    // as the count but not shown.
    const Count counts[] = {
        {"99", 99, "99"},   {"100", 100, "99+"}, {"250", 250, "99+"}, {"0", 0, ""},        {"-3", -3, ""},
        {"\"7\"", 7, "7"},  {"7.0", 7, "7"},     {"7.5", 0, ""},      {"\" 8 \"", 8, "8"}, {"\"+9\"", 9, "9"},
        {"\"7,5\"", 0, ""}, {"\"0x10\"", 0, ""}, {"\"sept\"", 0, ""}, {"true", 0, ""},     {"null", 0, ""},
        {"[4]", 0, ""},     {"", 0, ""},
    };
    signIn();
    for (const Count &c : counts) {
        SCOPED_TRACE(c.sent);
        // The value is pasted into the JSON as raw text, so a string case has to bring its own
        // quotes. An empty entry leaves the field out altogether.
        const QByteArray profile =
            *c.sent ? QByteArray(R"({"profile": {"id": 1, "unread_notifications": )") + c.sent + "}}"
                    : QByteArray(R"({"profile": {"id": 1}})");
        site->script("GET", kMobile + "/profile", SiteReply::rawJson(profile));
        EXPECT_EQ(runSync(CommunityNotificationsFlow::fetchUnreadCount()), c.count);
        EXPECT_EQ(CommunityNotificationsFlow::badgeTextFor(c.count), QString(c.badge));
    }
    // No profile (not signed in, or a failure): 0.
    site->clearScripts();
    WpApiServiceTesting::resetJar();
    EXPECT_EQ(runSync(CommunityNotificationsFlow::fetchUnreadCount()), 0);

    // The badge over the bell: the newest reload decides, the previous count stays meanwhile.
    signIn();
    site->script("GET", kMobile + "/profile",
                 SiteReply::rawJson(R"({"profile": {"unread_notifications": 250}})"));
    flow->reloadUnreadCount();
    QQuickItem *badge = view->find("notificationsBadge");
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return badge->isVisible(); }));
    EXPECT_EQ(flow->badgeText(), "99+");
    auto slowReload = std::make_shared<SiteHold>();
    // One-time replies are handed out in the order they were scripted: the first reload gets the
    // held 5 and the second gets 0. The standing reply of 250 would only return with a third
    // request.
    site->scriptOnce("GET", kMobile + "/profile",
                     SiteReply::rawJson(R"({"profile": {"unread_notifications": 5}})").heldBy(slowReload));
    site->scriptOnce("GET", kMobile + "/profile",
                     SiteReply::rawJson(R"({"profile": {"unread_notifications": 0}})"));
    // The slow reload reaches the site first, so that it takes the slow answer.
    const qsizetype fetched = site->requestsTo(kMobile + "/profile").size();
    flow->reloadUnreadCount();
    // Without this wait the second reload could reach the site first and take the held reply,
    // which would swap the two answers.
    ASSERT_TRUE(waitUntil([&] { return site->requestsTo(kMobile + "/profile").size() > fetched; }));
    EXPECT_EQ(flow->badgeText(), "99+");
    flow->reloadUnreadCount();
    ASSERT_TRUE(QmlView::waitFor([&] { return !badge->isVisible(); }));
    slowReload->release();
    spinFor(700); // the slower, older answer changes nothing
    EXPECT_EQ(flow->unreadCount(), 0);
}

TEST_F(CommunityNotificationsTest, ReadOnlyWhenReadIsTheNumberOne) {
    signIn();
    // Only the number 1 means read, and 1.0 is the same number in JSON; true and "1" leave a
    // notification unread. A missing type becomes "info" while an empty one stays empty, and the
    // numbers 42 and 7 are shown as text.
    site->script("GET", kCommunity + "/notifications", SiteReply::rawJson(R"({"notifications": [
        {"message": "a", "read": 1}, {"message": "b", "read": 1.0}, {"message": "c", "read": true},
        {"message": "d", "read": 0}, {"message": "e", "read": "1"}, {"message": "f"},
        {"message": "g", "type": ""}, {"message": 42, "type": 7}]})"));
    QAbstractItemModelTester tester(flow->notifications(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    pressAndWaitForTheSheet();
    CommunityNotificationsModel *model = flow->notifications();
    ASSERT_EQ(model->rowCount(), 8);
    QList<bool> read;
    QStringList subtitles;
    for (int row = 0; row < model->rowCount(); ++row) {
        read.append(model->index(row).data(CommunityNotificationsModel::ReadRole).toBool());
        subtitles.append(model->index(row).data(CommunityNotificationsModel::SubtitleRole).toString());
    }
    EXPECT_EQ(read, QList<bool>({true, true, false, false, false, false, false, false}));
    EXPECT_EQ(subtitles, QStringList({"info", "info", "info", "info", "info", "info", "", "7"}));
    EXPECT_EQ(model->index(7).data(CommunityNotificationsModel::TitleRole).toString(), "42");
    // The tiles' bells follow.
    const QStringList icons = shownTexts("notificationIcon", "name");
    // The view may build only the tiles that fit, so just the first three are compared. The third
    // has read set to true, which counts as unread and so gets the active bell.
    ASSERT_GE(icons.size(), 3);
    EXPECT_EQ(icons.mid(0, 3),
              QStringList({"notifications_none", "notifications_none", "notifications_active"}));
}

TEST_F(CommunityNotificationsTest, EveryBellCountsWhatTheSheetListsAndClearsOnceTheyAreRead) {
    signIn();
    // Another page's bell (the community feed's beside the home page's): one count for both.
    CommunityNotificationsFlow feedBell;
    QAbstractItemModelTester tester(flow->notifications(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The stand-in lists two notifications for camille, one of them unread, and her profile agrees.
    flow->reloadUnreadCount();
    ASSERT_TRUE(QmlView::waitFor([&] { return flow->unreadCount() == 1; }));
    EXPECT_EQ(feedBell.badgeText(), "1");

    // The site's count runs ahead of its list: the list the sheet shows decides.
    site->scriptOnce("GET", kCommunity + "/notifications", SiteReply::rawJson(R"({"notifications": [
        {"id": 9, "message": "Théo a aimé ta publication.", "type": "like", "read": 0},
        {"id": 8, "message": "Inès vous suit.", "type": "follow", "read": 0},
        {"id": 7, "message": "Bienvenue !", "read": 1}]})"));
    pressAndWaitForTheSheet();
    CommunityNotificationsModel *model = flow->notifications();
    ASSERT_EQ(model->rowCount(), 3);
    // Ids 9 and 8 are unread and 7 is read, so the list gives 2 where the profile had said 1. Both
    // bells must change as soon as the sheet shows the list.
    EXPECT_EQ(model->unreadCount(), 2);
    EXPECT_EQ(flow->badgeText(), "2");
    EXPECT_EQ(feedBell.badgeText(), "2");
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilDone());
    EXPECT_EQ(flow->badgeText(), "");
    EXPECT_EQ(feedBell.badgeText(), "");

    // The next sheet: one more notification on top, one gone, the others kept as they were.
    int resets = 0, inserted = 0, removed = 0, changed = 0;
    // Connected after the first sheet is done, so the counters see only what the second list
    // changes.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    // Row 1 is id 8 in the list 9, 8, 7. A persistent index follows its row through inserts and
    // removals but is invalidated by a model reset.
    const QPersistentModelIndex kept = model->index(1);
    site->scriptOnce("GET", kCommunity + "/notifications", SiteReply::rawJson(R"({"notifications": [
        {"id": 10, "message": "Lucas vous suit.", "type": "follow", "read": 0},
        {"id": 9, "message": "Théo a aimé ta publication.", "type": "like", "read": 1},
        {"id": 8, "message": "Inès vous suit.", "type": "follow", "read": 1}]})"));
    pressAndWaitForTheSheet();
    // Going from 9, 8, 7 to 10, 9, 8 has to be done in steps: 7 is removed, 10 is inserted on top,
    // and 9 and 8 each report one change. That moves id 8 from row 1 to row 2.
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(changed, 2) << "the two that are read now";
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(kept.row(), 2);
    EXPECT_EQ(kept.data(CommunityNotificationsModel::TitleRole).toString(), "Inès vous suit.");
    // Only id 10 is unread in the new list, so the other bell shows 1 until this sheet is closed
    // and marked.
    EXPECT_EQ(feedBell.badgeText(), "1");
    QTest::keyClick(view->window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntilDone());
    EXPECT_EQ(feedBell.unreadCount(), 0);
}

} // namespace
