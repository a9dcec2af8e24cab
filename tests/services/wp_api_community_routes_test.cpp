/*
 * Runs the community calls of the API service against a demo site with seeded accounts. The write
 * tests look at the request the site recorded, its form order and sometimes its raw body, and at
 * the error text built from the status. The read tests mix the demo site's own state with one-off
 * scripted replies to show which malformed answers are skipped and which are errors. Signing in
 * replaces the session cookie, so one test can act as two users in turn, and the order of its
 * steps matters.
 */
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "utils/app_error.h"

#include <QJsonArray>
#include <functional>

using T = WpApiServiceTesting;

namespace {

using SiteRoutePrefix::kCommunity;

// Joins the decoded fields in the order received, without percent-encoding, so expected forms can
// be written as plain text and a changed order shows up.
std::string pairs(const QList<std::pair<QString, QString>> &items) {
    QStringList parts;
    for (const auto &[key, value] : items)
        parts.append(key + QLatin1Char('=') + value);
    return parts.join(QLatin1Char('&')).toStdString();
}

class CommunityRoutesTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        seedDemoAccounts(site->store<SiteAccounts>());
        registerContentRoutes(*site);
        registerCommunityRoutes(*site);
    }
    // Emptying the jar first drops the previous user's session. The new one is opened directly in
    // the account store, so no login request is sent.
    void signIn(int userId) {
        T::resetJar();
        T::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(userId));
    }

    WpApiService api;
};

struct WriteCase {
    const char *name;
    // The service is taken by value, so the coroutine frame holds its own copy while it is
    // suspended. The lambdas capture nothing, as captures would live in the closure and not in the
    // frame.
    std::function<QCoro::Task<>(WpApiService)> call;
    QString path;
    std::string form;
    // The exact bytes on the wire. When this is empty the raw body is not compared, only the
    // decoded form.
    QByteArray body;
};

TEST_F(CommunityRoutesTest, EveryWriteSendsItsFormInOrder) {
    // In the raw body a space becomes +, à becomes %C3%A0, and an empty field is its bare key
    // without an equals sign. The decoded form shows that same field as "image_url=". The post's
    // text keeps its outer spaces.
    const QList<WriteCase> cases{
        {"mark read", [](WpApiService a) -> QCoro::Task<> { co_await a.markCommunityNotificationsRead(); },
         kCommunity + "/notifications", "read_all=1", "read_all=1"},
        {"post with only content",
         [](WpApiService a) -> QCoro::Task<> { co_await a.createCommunityPost(" Salut à tous ! "); },
         kCommunity + "/post",
         "content= Salut à tous ! "
         "&visibility=public&image_url=&video_url=&gif_url=&mood=&activity=&ma_free_text="
         "&text_bg=&text_color=&life_event=&life_event_detail=&life_event_date=",
         "content=+Salut+%C3%A0+tous+!+&visibility=public&image_url&video_url&gif_url&mood&activity&ma_free_"
         "text"
         "&text_bg&text_color&life_event&life_event_detail&life_event_date"},
        {"post with every choice",
         [](WpApiService a) -> QCoro::Task<> {
             // Named locals: GCC 12 mishandles braced temporaries passed to a coroutine inside co_await.
             WpApiService::CommunityPostOptions options{" https://media.klipy.com/g.gif ",
                                                        " heureuse ",
                                                        " fête ",
                                                        " sunset ",
                                                        " graduation ",
                                                        " Master jeu vidéo "};
             // The image and the options lose their outer spaces, so " heureuse " is sent as
             // "heureuse". Fields with no matching choice, such as video_url and text_color, are
             // still sent empty.
             QString image = " https://zentrovia.local/wp-content/uploads/toque.jpg ";
             co_await a.createCommunityPost("Diplômée !", image, options);
         },
         kCommunity + "/post",
         "content=Diplômée !&visibility=public&image_url=https://zentrovia.local/wp-content/uploads/toque.jpg"
         "&video_url=&gif_url=https://media.klipy.com/"
         "g.gif&mood=heureuse&activity=fête&ma_free_text=&text_bg=sunset"
         "&text_color=&life_event=graduation&life_event_detail=Master jeu vidéo&life_event_date=",
         {}},
        {"share by id",
         [](WpApiService a) -> QCoro::Task<> { co_await a.shareCommunityArticle(101, std::nullopt); },
         kCommunity + "/share",
         "post_id=101",
         {}},
        {"share by id and URL",
         [](WpApiService a) -> QCoro::Task<> {
             // The address is trimmed, and it follows the id in the form.
             co_await a.shareCommunityArticle(101, QString(" https://x.fr/a "));
         },
         kCommunity + "/share",
         "post_id=101&url=https://x.fr/a",
         {}},
        {"share by URL",
         [](WpApiService a) -> QCoro::Task<> {
             // An id of 0 counts as no id, so post_id is left out altogether instead of being sent
             // as 0.
             co_await a.shareCommunityArticle(0, QString("https://x.fr/b"));
         },
         kCommunity + "/share",
         "url=https://x.fr/b",
         {}},
        {"follow",
         [](WpApiService a) -> QCoro::Task<> { co_await a.toggleFollow(2); },
         kCommunity + "/follow-toggle",
         "target_user_id=2",
         {}},
        {"friend request",
         [](WpApiService a) -> QCoro::Task<> { co_await a.sendFriendRequest(2); },
         kCommunity + "/friend-request",
         "target_user_id=2",
         {}},
    };
    signIn(1);
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgetting earlier requests makes the size check below mean that this call sent exactly
        // one. The check is an ASSERT because first() needs a non-empty list.
        site->clearRequests();
        runSync(c.call(api));
        ASSERT_EQ(site->requests().size(), 1);
        const SiteRequest r = site->requests().first();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(pairs(r.form), c.form);
        if (!c.body.isEmpty()) {
            EXPECT_EQ(r.body, c.body);
        }
    }

    // Lucas accepts Camille's request.
    signIn(2);
    // This depends on the last row of the table, in which user 1 sent user 2 a friend request.
    // Without a pending request the site refuses the acceptance and the call throws.
    site->clearRequests();
    runSync(api.acceptFriendRequest(1));
    EXPECT_EQ(pairs(site->requestsTo(kCommunity + "/friend-accept").value(0).form), "requester_user_id=1");
}

// An address of blanks is trimmed to nothing and 0 counts as no id, so no field remains. The
// request is sent all the same, and the 400 in the message is the site's answer.
TEST_F(CommunityRoutesTest, ShareWithNeitherIdNorUrlSendsAnEmptyForm) {
    signIn(1);
    EXPECT_APP_ERROR(runSync(api.shareCommunityArticle(0, QString("   "))), "Partage impossible (400).");
    const SiteRequest r = site->requestsTo(kCommunity + "/share").value(0);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.form.isEmpty());
    EXPECT_APP_ERROR(runSync(api.shareCommunityArticle(std::nullopt, std::nullopt)),
                     "Partage impossible (400).");
}

// Nobody signs in here. The scripted replies answer in place of the demo routes, so each call
// meets the same 302, and the message must carry that status, which shows that the redirect was
// not followed.
TEST_F(CommunityRoutesTest, WritesFailWithTheirTextAndStatus) {
    const QList<std::tuple<QString, std::function<QCoro::Task<>(WpApiService)>, QString>> cases{
        {kCommunity + "/notifications",
         [](WpApiService a) -> QCoro::Task<> { co_await a.markCommunityNotificationsRead(); },
         "Mise à jour notifications impossible (302)."},
        {kCommunity + "/post", [](WpApiService a) -> QCoro::Task<> { co_await a.createCommunityPost("x"); },
         "Publication impossible (302)."},
        {kCommunity + "/share",
         [](WpApiService a) -> QCoro::Task<> { co_await a.shareCommunityArticle(5, std::nullopt); },
         "Partage impossible (302)."},
        {kCommunity + "/follow-toggle", [](WpApiService a) -> QCoro::Task<> { co_await a.toggleFollow(2); },
         "Action abonnement impossible (302)."},
        {kCommunity + "/friend-request",
         [](WpApiService a) -> QCoro::Task<> { co_await a.sendFriendRequest(2); },
         "Demande d'ami impossible (302)."},
        {kCommunity + "/friend-accept",
         [](WpApiService a) -> QCoro::Task<> { co_await a.acceptFriendRequest(2); },
         "Acceptation ami impossible (302)."},
    };
    // Each scripted reply serves one request. After the loop the post path is back with the demo
    // route, which is why the last call gets 401 and not 302.
    for (const auto &[path, call, message] : cases) {
        SCOPED_TRACE(path.toStdString());
        // A redirect to the login page is not a success, and its body is not shown.
        site->scriptOnce("POST", path,
                         SiteReply::html("<p>Connexion</p>", 302).withHeader("Location", "/wp-login.php"));
        EXPECT_APP_ERROR(runSync(call(api)), message);
    }
    // Not signed in, the demo site refuses with 401.
    EXPECT_APP_ERROR(runSync(api.createCommunityPost("Coucou")), "Publication impossible (401).");
}

TEST_F(CommunityRoutesTest, Feed) {
    // The feed can be read without signing in, unlike the notifications. These nine posts are the
    // base for the count below.
    const QList<CommunityPostRecord> demo = runSync(api.fetchCommunityFeed());
    ASSERT_EQ(demo.size(), 9);
    EXPECT_EQ(demo[0].authorUsername(), "lucas");

    signIn(1);
    runSync(api.createCommunityPost("Qui joue à Silksong ce soir ?", {}, {.mood = "motivée"}));
    runSync(api.shareCommunityArticle(101, std::nullopt));
    const QList<CommunityPostRecord> feed = runSync(api.fetchCommunityFeed());
    // Nine demo posts, one new post and one share make eleven. The newest comes first, so the
    // share is at 0 and the post written before it at 1.
    ASSERT_EQ(feed.size(), 11);
    // Article 101 is the Silksong news.
    ASSERT_TRUE(feed[0].sharedArticle().has_value());
    EXPECT_TRUE(feed[0].sharedArticle()->url.endsWith("/silksong-date-de-sortie/"));
    EXPECT_EQ(feed[1].contentText(), "Qui joue à Silksong ce soir ?");
    // Both the activity and the mood inside it are optional, so each is tested before the next
    // line reads through them.
    ASSERT_TRUE(feed[1].moodActivity() && feed[1].moodActivity()->mood);
    EXPECT_EQ(feed[1].moodActivity()->mood->label, "motivée");

    // Three degrees of malformed answer: an item that is not an object is skipped, leaving 2 of 3;
    // an items value that is not a list gives an empty feed; a root that is not an object is an
    // error.
    site->scriptOnce("GET", kCommunity + "/feed",
                     SiteReply::rawJson(R"({"items": [{"id": 1}, 2, {"id": 3}]})"));
    EXPECT_EQ(runSync(api.fetchCommunityFeed()).size(), 2);
    site->scriptOnce("GET", kCommunity + "/feed", SiteReply::rawJson(R"({"items": "aucun"})"));
    EXPECT_TRUE(runSync(api.fetchCommunityFeed()).isEmpty());
    site->scriptOnce("GET", kCommunity + "/feed", SiteReply::rawJson(R"([])"));
    EXPECT_APP_ERROR(runSync(api.fetchCommunityFeed()), "Format feed invalide.");
}

TEST_F(CommunityRoutesTest, NotificationsAndMarkRead) {
    EXPECT_APP_ERROR(runSync(api.fetchCommunityNotifications()), "Connexion requise.");

    signIn(1);
    QList<CommunityNotificationEntry> entries = runSync(api.fetchCommunityNotifications());
    // The demo account has one unread and one read entry, so the effect of marking shows on the
    // first one.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries[0].isRead());
    EXPECT_TRUE(entries[1].isRead());
    runSync(api.markCommunityNotificationsRead());
    entries = runSync(api.fetchCommunityNotifications());
    EXPECT_TRUE(entries[0].isRead());

    // Four items give three entries because the text "x" is skipped. An empty message falls back
    // to the title "Notification" and a missing type to "info". Only the number 1 means read, so
    // true and the text "1" both stay unread.
    site->scriptOnce("GET", kCommunity + "/notifications",
                     SiteReply::rawJson(R"({"notifications": [{"message": "", "read": true}, "x",
                                                              {"message": "Lucas t’a répondu.", "type": "reply", "read": 1},
                                                              {"read": "1"}]})"));
    entries = runSync(api.fetchCommunityNotifications());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].title(), "Notification");
    EXPECT_EQ(entries[0].subtitle(), "info");
    EXPECT_FALSE(entries[0].isRead()); // true is not the number 1
    EXPECT_EQ(entries[1].title(), "Lucas t’a répondu.");
    EXPECT_EQ(entries[1].subtitle(), "reply");
    EXPECT_TRUE(entries[1].isRead());
    EXPECT_FALSE(entries[2].isRead());

    // As with the feed, a wrong type under the key gives an empty list, while a wrong root type is
    // an error.
    site->scriptOnce("GET", kCommunity + "/notifications", SiteReply::rawJson(R"({"notifications": {}})"));
    EXPECT_TRUE(runSync(api.fetchCommunityNotifications()).isEmpty());
    site->scriptOnce("GET", kCommunity + "/notifications", SiteReply::rawJson(R"("non")"));
    EXPECT_APP_ERROR(runSync(api.fetchCommunityNotifications()), "Format notifications invalide.");
}

// Follows a friendship from both sides. A second request while the first is pending gives 409, and
// following oneself gives 400.
TEST_F(CommunityRoutesTest, FollowAndFriendship) {
    signIn(1);
    runSync(api.toggleFollow(2));
    runSync(api.sendFriendRequest(2));
    EXPECT_APP_ERROR(runSync(api.sendFriendRequest(2)), "Demande d'ami impossible (409).");
    EXPECT_APP_ERROR(runSync(api.toggleFollow(1)), "Action abonnement impossible (400).");

    signIn(2);
    const QList<CommunityNotificationEntry> news = runSync(api.fetchCommunityNotifications());
    QStringList types;
    for (const CommunityNotificationEntry &n : news)
        types.append(n.subtitle());
    // The newest entry comes first: the friend request was sent after the follow. Only the first
    // two are compared, so older entries of the account do not matter.
    EXPECT_EQ(types.mid(0, 2), QStringList({"demande d’ami", "vous suit"}));
    runSync(api.acceptFriendRequest(1));
    // The first acceptance used up the pending request, so the same call now fails.
    EXPECT_APP_ERROR(runSync(api.acceptFriendRequest(1)), "Acceptation ami impossible (400).");

    signIn(1);
    // The two are friends by now, and a new request is refused with the same 409 as a repeated
    // one.
    EXPECT_APP_ERROR(runSync(api.sendFriendRequest(2)), "Demande d'ami impossible (409).");
}

} // namespace
