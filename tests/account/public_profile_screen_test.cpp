/*
 * Opens the public profile page's state object against a test site and checks what a view would
 * read from it. A test usually signs a member in, scripts a reply where the site's own answer
 * won't do, opens the page, waits until it has left Loading, and then compares its properties, its
 * list models and the requests the site recorded. Notifications, navigation, links and file
 * picking go through process-wide instances, so a test that installs a fake has to put back null
 * before the fake goes out of scope. Checks that nothing happened let the event loop run for a
 * short while and then count.
 */
#include "account/public_profile_screen_state.h"
#include "community_relations.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/fake_media.h"
#include "ui_support/recording_url_launcher.h"
#include "widgets/app_navigator.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using SiteRoutePrefix::kCommunity;
using SiteRoutePrefix::kMobile;
// A member id is appended to this path, as in "/2". A lookup by username or for the signed-in
// member uses the path as it stands.
const QString kPublic = kMobile + QStringLiteral("/profile/public");

// Text that doesn't parse gives an empty object rather than an error, so a typo in a literal shows
// up later as missing fields.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

class PublicProfileScreenTest : public SiteTest {
protected:
    // Tests that script no reply depend on the site's own routes to answer them.
    bool withAllRoutes() const override { return true; }

    // Opens the session straight in the account store and sets its token as the login cookie,
    // without going through a login request. Calling it again with another id switches the member
    // for the requests that follow.
    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }
    // The id and the username are set before componentComplete, in the order QML would do it, and
    // the load is then waited for. A timeout is recorded as a failure but doesn't stop the test,
    // so the caller still gets a state that may be Loading.
    std::unique_ptr<PublicProfileScreenState> openPage(qint64 userId, const QString &username = {}) {
        auto state = std::make_unique<PublicProfileScreenState>();
        state->setUserId(userId);
        state->setUsername(username);
        state->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return settled(*state); }));
        return state;
    }
    // Failed counts as settled too, so callers that need a shown page check for Ready themselves.
    static bool settled(const PublicProfileScreenState &state) {
        return state.status() != LoadState::Loading;
    }
    // The page of a scripted reply: `profile` as given, the rest of the reply around it.
    std::unique_ptr<PublicProfileScreenState> pageOf(const QJsonObject &reply) {
        site->script("GET", kPublic, SiteReply::json(reply));
        // Id 0 with no username asks for the bare path, which is the one just scripted.
        return openPage(0);
    }
    // The query string takes no part in the match: a username lookup is counted under plain
    // kPublic although it carries `username` and `_ts`.
    int requests(const QString &path) const { return int(site->requestsTo(path).size()); }
    QString notification() const { return TransientNotifications::instance().text(); }
};

// What a view of the page could hear of: each group's signal and each list's row changes.
struct Heard {
    // The first two fields count rows while the other three count signals, so two rows inserted in
    // one go give inserted = 2 but one changed range gives changed = 1.
    struct Rows {
        int inserted = 0, removed = 0, moved = 0, changed = 0, reset = 0;
        bool operator==(const Rows &) const = default;
    };
    // Counting starts at construction, so build this after the first load to leave that load out.
    // The row counters are captured by reference with the model as context, hence this object must
    // stay in place and alive while the models can still emit.
    explicit Heard(PublicProfileScreenState &state)
        : load(&state, &PublicProfileScreenState::loadChanged),
          identity(&state, &PublicProfileScreenState::identityChanged),
          stats(&state, &PublicProfileScreenState::statsChanged),
          relation(&state, &PublicProfileScreenState::relationChanged),
          handles(&state, &PublicProfileScreenState::handlesChanged) {
        follow(state.posts(), posts);
        follow(state.collectionGames(), collection);
        follow(state.hypeGames(), hype);
    }
    static void follow(QAbstractItemModel *model, Rows &rows) {
        // Qt passes both ends of the range inclusively: inserting rows 2 to 4 adds 4 - 2 + 1 = 3.
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted, model,
            [&rows](const QModelIndex &, int first, int last) { rows.inserted += last - first + 1; });
        QObject::connect(
            model, &QAbstractItemModel::rowsRemoved, model,
            [&rows](const QModelIndex &, int first, int last) { rows.removed += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, [&rows] { ++rows.moved; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [&rows] { ++rows.changed; });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [&rows] { ++rows.reset; });
        // A layout change is counted as a reset because it too concerns the list as a whole
        // instead of naming the rows touched.
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [&rows] { ++rows.reset; });
    }
    QSignalSpy load, identity, stats, relation, handles;
    Rows posts, collection, hype;
};

// GoogleTest uses this to print both sides of a failed comparison of Rows.
std::ostream &operator<<(std::ostream &out, const Heard::Rows &r) {
    return out << "+" << r.inserted << " -" << r.removed << " moved " << r.moved << " changed " << r.changed
               << " reset " << r.reset;
}

TEST_F(PublicProfileScreenTest, AsksForTheMemberByIdByUsernameOrForTheSignedInMember) {
    signIn(1);
    struct Case {
        qint64 userId;
        QString username;
        QString path;
        QString expectedName;
    };
    // The second case puts the id in the path. The third has id 0, so it stays on the bare path
    // and the name goes into the query, trimmed from "  lucas " to "lucas".
    const QList<Case> cases{
        {0, {}, kPublic, "Camille Laurent"},
        {2, {}, kPublic + "/2", "Lucas Moreau"},
        {0, "  lucas ", kPublic, "Lucas Moreau"},
    };
    for (const Case &c : cases) {
        // The first and third cases share a path, so without this the third would count two
        // requests instead of one.
        site->clearRequests();
        auto state = openPage(c.userId, c.username);
        ASSERT_EQ(requests(c.path), 1) << c.path.toStdString();
        const SiteRequest request = site->requestsTo(c.path).first();
        EXPECT_FALSE(request.queryValue("_ts").isEmpty());
        // With no username the query item has to be absent altogether, not sent empty.
        EXPECT_EQ(request.query.hasQueryItem("username"), !c.username.isEmpty());
        if (!c.username.isEmpty()) {
            EXPECT_EQ(request.queryValue("username"), "lucas");
        }
        EXPECT_EQ(state->status(), LoadState::Ready);
        EXPECT_EQ(state->displayName(), c.expectedName);
    }
}

TEST_F(PublicProfileScreenTest, ARefusalShowsItsTextInTheFailedViewAndRetryLoadsAgain) {
    struct Case {
        QJsonObject reply;
        QString text;
    };
    // The site's own message is shown when there is one. The second reply has none and falls back
    // to a fixed text.
    const QList<Case> cases{
        {object(R"({"success": false, "message": "Ce profil est privé."})"), "Ce profil est privé."},
        {object(R"({"success": false})"), "Profil indisponible."},
    };
    for (const Case &c : cases) {
        auto state = pageOf(c.reply);
        EXPECT_EQ(state->status(), LoadState::Failed);
        EXPECT_EQ(state->errorText(), c.text);
    }
    // Another member than the one asked for.
    site->script("GET", kPublic + "/42",
                 SiteReply::json(object(R"({"success": true, "profile": {"id": 7}})")));
    // The reply claims success but describes member 7, so the page treats it as a failure and
    // names both ids in the text.
    auto other = openPage(42);
    EXPECT_EQ(other->errorText(), "Le serveur a renvoyé un autre profil (#7 au lieu de #42). Mets à jour le "
                                  "thème Zentrovia (fichier profil public) sur le site.");
    // With the scripts gone, the site's own route answers for member 2.
    site->clearScripts();
    other->setUserId(2);
    other->retry();
    // The status has to go back to Loading within the call. If it still read Failed here, the wait
    // below would take the old failure for the end of the new load.
    EXPECT_EQ(other->status(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return settled(*other); }));
    EXPECT_EQ(other->status(), LoadState::Ready);
    EXPECT_EQ(other->displayName(), "Lucas Moreau");
}

TEST_F(PublicProfileScreenTest, NamesFallBackToTheUsernameThenMembre) {
    // The id and the followers come as strings and are read as numbers, 3.9 friends is cut to 3,
    // the absent `following` becomes 0, and an "about" of blanks becomes empty.
    auto named = pageOf(object(R"({"profile": {"id": "5", "name": "Zoé", "username": "zoe",
                                  "about_description": "  ", "stats": {"followers": "12", "friends": 3.9}}})"));
    EXPECT_EQ(named->displayName(), "Zoé");
    EXPECT_EQ(named->handle(), "@zoe");
    EXPECT_EQ(named->about(), "");
    EXPECT_EQ(named->memberId(), 5);
    EXPECT_EQ(named->followers(), 12);
    EXPECT_EQ(named->friends(), 3);
    EXPECT_EQ(named->following(), 0);
    EXPECT_EQ(named->initials(), "Z");
    auto loginOnly = pageOf(object(R"({"profile": {"name": null, "username": "zoe"}})"));
    EXPECT_EQ(loginOnly->displayName(), "zoe");
    // Values of the wrong type are read as if they were absent: a string for the profile gives the
    // fallback name and no handle, a string for the posts gives an empty list.
    auto nobody = pageOf(object(R"({"profile": "?", "posts": "none"})"));
    EXPECT_EQ(nobody->displayName(), "Membre");
    EXPECT_EQ(nobody->handle(), "");
    // The initial follows the name displayed, so the fallback "Membre" gives "M".
    EXPECT_EQ(nobody->initials(), "M");
    EXPECT_EQ(nobody->posts()->count(), 0);
    EXPECT_EQ(nobody->profileLinkText(), "");
}

// Needs no site: the labels, the icons and what a press does are computed from the relation alone.
TEST(ProfileRelationButtons, FollowAndFriendTables) {
    using Press = ProfileRelationButtons::FriendPress;
    struct Case {
        const char *relation;
        QString follow, followIcon, friendLabel, friendIcon;
        Press press;
    };
    // The friend label and the press are decided separately. With is_friend and
    // can_accept_friend_request both true the label is "Ami" while the press still accepts. With
    // can_accept and has_requested both true the label is "Accepter" but the icon remains the
    // hourglass.
    const QList<Case> cases{
        {R"({})", "Suivre", "person_add", "Ajouter", "handshake_outlined", Press::Send},
        {R"({"is_following": true})", "Ne plus suivre", "person_remove", "Ajouter", "handshake_outlined",
         Press::Send},
        // Only the boolean true counts.
        {R"({"is_following": "1", "is_friend": 1})", "Suivre", "person_add", "Ajouter", "handshake_outlined",
         Press::Send},
        {R"({"is_following": true, "is_friend": true})", "Ne plus suivre", "person_remove", "Ami", "people",
         Press::None},
        {R"({"is_friend": true, "can_accept_friend_request": true})", "Suivre", "person_add", "Ami", "people",
         Press::Accept},
        {R"({"can_accept_friend_request": true, "has_requested_friendship": true})", "Suivre", "person_add",
         "Accepter", "hourglass_top", Press::Accept},
        {R"({"has_requested_friendship": true})", "Suivre", "person_add", "Demandé", "hourglass_top",
         Press::None},
    };
    for (const Case &c : cases) {
        // The relation is wrapped in a whole reply so that the record's parsing is covered as
        // well, since that is where "1" and 1 could be mistaken for true.
        QJsonObject reply{{"profile", QJsonObject{{"relation", object(c.relation)}}}};
        const ProfileRelationButtons b =
            ProfileRelationButtons::of(PublicProfileRecord::fromJson(reply).relation);
        SCOPED_TRACE(c.relation);
        EXPECT_EQ(b.followLabel, c.follow);
        EXPECT_EQ(b.followIcon, c.followIcon);
        EXPECT_EQ(b.friendLabel, c.friendLabel);
        EXPECT_EQ(b.friendIcon, c.friendIcon);
        EXPECT_EQ(b.friendPress, c.press);
    }
}

TEST_F(PublicProfileScreenTest, FollowThenUnfollowAgainstTheSiteAndAPressWhileBusyIsIgnored) {
    signIn(1);
    auto state = openPage(2);
    ASSERT_EQ(state->followLabel(), "Suivre");
    // Counts are compared with this starting value rather than a fixed number, so the test doesn't
    // depend on how many followers the site begins with.
    const int followers = state->followers();
    const QString toggle = kCommunity + "/follow-toggle";
    state->toggleFollow();
    // The flag must be up before toggleFollow returns, because the two presses below come with no
    // event loop turn in between.
    EXPECT_TRUE(state->relationBusy());
    state->toggleFollow(); // busy: nothing more is sent
    state->pressFriend();
    // When the flag drops, the page already shows the new relation and count, so nothing else has
    // to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !state->relationBusy(); }));
    EXPECT_EQ(requests(toggle), 1);
    EXPECT_EQ(requests(kCommunity + "/friend-request"), 0);
    EXPECT_EQ(site->requestsTo(toggle).first().formValue("target_user_id"), "2");
    EXPECT_EQ(state->status(), LoadState::Ready);
    EXPECT_EQ(state->followLabel(), "Ne plus suivre");
    EXPECT_EQ(state->followers(), followers + 1);
    // The same route undoes the follow, which takes the count from n + 1 back to n.
    state->toggleFollow();
    ASSERT_TRUE(waitUntil([&] { return !state->relationBusy(); }));
    EXPECT_EQ(state->followLabel(), "Suivre");
    EXPECT_EQ(state->followers(), followers);
}

TEST_F(PublicProfileScreenTest, AFriendRequestIsAskedForOnceThenAcceptedByItsTarget) {
    // The two members have to start with no relation between them, otherwise the first label would
    // not be "Ajouter".
    clearCommunityRelations(*site);
    signIn(1);
    auto camille = openPage(2);
    ASSERT_EQ(camille->friendLabel(), "Ajouter");
    camille->pressFriend();
    ASSERT_TRUE(waitUntil([&] { return !camille->relationBusy(); }));
    EXPECT_EQ(camille->friendLabel(), "Demandé");
    camille->pressFriend(); // a pending request: nothing to do
    // No signal tells that nothing was sent, so the loop runs for 100 ms to give a stray request
    // time to arrive before the count.
    spinFor(100);
    EXPECT_EQ(requests(kCommunity + "/friend-request"), 1);

    // The same relation seen from the other side: Lucas opens the page of Camille, member 1. Both
    // variables are named after the viewer, not after the member shown.
    signIn(2);
    auto lucas = openPage(1);
    ASSERT_EQ(lucas->friendLabel(), "Accepter");
    const int friends = lucas->friends();
    lucas->pressFriend();
    ASSERT_TRUE(waitUntil([&] { return !lucas->relationBusy(); }));
    // The accepting side sends the id of the one who asked, which is the member whose page is
    // open.
    EXPECT_EQ(site->requestsTo(kCommunity + "/friend-accept").first().formValue("requester_user_id"), "1");
    EXPECT_EQ(lucas->friendLabel(), "Ami");
    EXPECT_EQ(lucas->friends(), friends + 1);
}

TEST_F(PublicProfileScreenTest, AFailedActionSaysSoAndFreesTheButtons) {
    signIn(1);
    auto state = openPage(2);
    site->script("POST", kCommunity + "/follow-toggle", SiteReply::text("oops", "text/plain", 500));
    state->toggleFollow();
    ASSERT_TRUE(waitUntil([&] { return !state->relationBusy(); }));
    // Only the start is compared, up to the status code, so the rest of the wording can change.
    EXPECT_TRUE(notification().startsWith("Action abonnement impossible (500"))
        << notification().toStdString();
    // A failed action is reported by the notification alone, and the loaded profile remains on
    // view.
    EXPECT_EQ(state->status(), LoadState::Ready);
}

TEST_F(PublicProfileScreenTest, SocialsShowToOthersOnlyForTrueAndAlwaysToSelf) {
    struct Case {
        const char *flag;
        bool self;
        bool shown;
    };
    // The number 1 and the string "1" don't count as true. The last case shows that the owner sees
    // the chips even with the flag false.
    const QList<Case> cases{{"true", false, true},   {"1", false, false}, {"\"1\"", false, false},
                            {"false", false, false}, {"0", false, false}, {"false", true, true}};
    for (const Case &c : cases) {
        // The text is joined by hand so that the flag goes in as a raw JSON token, which keeps
        // true, 1 and "1" different types.
        const QByteArray json =
            QByteArray(R"({"is_self": )") + (c.self ? "true" : "false") +
            R"(, "profile": {"socials": {"x": "zoe", "twitch": "  "}, "privacy_show_socials": )" + c.flag +
            R"(, "gaming_handles": {"psn": "Zoe-RPG", "xbox": ""}}})";
        auto state = pageOf(QJsonDocument::fromJson(json).object());
        SCOPED_TRACE(json.constData());
        EXPECT_EQ(state->socialChips(), c.shown ? QStringList{"x"} : QStringList{});
        // The privacy flag covers the socials alone: gaming handles are shown in each case, less
        // the empty xbox one.
        EXPECT_EQ(state->gamingChips(), QStringList{"psn: Zoe-RPG"});
    }
    // PHP encodes an empty array as [], so a member without handles can arrive with a list where
    // an object is expected.
    auto none = pageOf(object(R"({"profile": {"gaming_handles": [], "socials": []}})"));
    EXPECT_TRUE(none->gamingChips().isEmpty());
    EXPECT_TRUE(none->socialChips().isEmpty());
}

// QJsonObject sorts its keys, which loses the order of the reply, so the order has to come from
// the raw text. That is why the reply is given as raw JSON here instead of through object().
TEST_F(PublicProfileScreenTest, HandlesKeepTheOrderTheSiteWroteThemIn) {
    // Keys out of alphabetical order, a decoy "socials" inside a post, braces and quotes in strings.
    site->script("GET", kPublic,
                 SiteReply::rawJson(R"({"posts": [{"content_html": "{\"socials\": {\"a\": 1}}",
        "socials": {"aaa": "decoy"}}], "profile": {"privacy_show_socials": true,
        "socials": {"youtube": "zoe}tube", "x": "zoe", "instagram": "zo\"e", "twitch": " "},
        "gaming_handles": {"xbox": "Zoe X", "steam": "zoe_s", "psn": "Zoe-RPG"}}})"));
    auto state = openPage(0);
    // The reply has no `success` key and still loads, so a missing key is no refusal.
    ASSERT_EQ(state->status(), LoadState::Ready);
    // The brace in "zoe}tube" must not end the object early, nor the escaped quote in instagram
    // the string. The blank twitch is dropped, and "aaa" from inside the post must not appear.
    EXPECT_EQ(state->socialChips(), QStringList({"youtube", "x", "instagram"}));
    EXPECT_EQ(state->gamingChips(), QStringList({"xbox: Zoe X", "steam: zoe_s", "psn: Zoe-RPG"}));
}

TEST_F(PublicProfileScreenTest, SelfByTheTopLevelAloneOffersNoRelationNorMessage) {
    // The two flags disagree on purpose: the true at the top level wins over the false in the
    // relation.
    auto state = pageOf(object(R"({"is_self": true, "profile": {"id": 1, "relation": {"is_self": false}}})"));
    EXPECT_TRUE(state->isSelf());
    QSignalSpy pushes(&AppNavigator::instance(), &AppNavigator::pushRequested);
    state->toggleFollow();
    state->pressFriend();
    state->openMessages();
    spinFor(100);
    EXPECT_EQ(pushes.size(), 0);
    EXPECT_FALSE(state->relationBusy());
    // Counts can't be negative, so a sum of zero means that neither route was called.
    EXPECT_EQ(requests(kCommunity + "/follow-toggle") + requests(kCommunity + "/friend-request"), 0);
}

TEST_F(PublicProfileScreenTest, MessagePriveePushesTheConversationWithItsFields) {
    signIn(1);
    auto state = openPage(2);
    // The navigator is shared by the whole process, so the spy is attached just before the press
    // and sees this push alone.
    QSignalSpy pushes(&AppNavigator::instance(), &AppNavigator::pushRequested);
    state->openMessages();
    ASSERT_EQ(pushes.size(), 1);
    auto *request = pushes.first().first().value<NavigationRequest *>();
    EXPECT_TRUE(request->page().toString().endsWith("PrivateConversationScreen.qml"));
    const QVariantMap fields = request->properties();
    EXPECT_EQ(fields.value("otherUserId").toLongLong(), 2);
    EXPECT_EQ(fields.value("otherName").toString(), "Lucas Moreau");
    EXPECT_EQ(fields.value("avatarUrl").toString(), state->avatarUrl());
    // The avatar has to be passed on as an absolute address, since the conversation page gets
    // nothing else to resolve it with.
    EXPECT_TRUE(fields.value("avatarUrl").toString().startsWith(site->origin()));
    EXPECT_EQ(fields.value("isOnline").toBool(), false);
    EXPECT_EQ(fields.value("embedded").toBool(), false);
    // No page stack takes up the request in this test, so it is ended by hand.
    request->finish();
}

TEST_F(PublicProfileScreenTest, TheProfileLinkOpensOnlyWebAddresses) {
    RecordingUrlLauncher launcher;
    // Replaces the process-wide launcher, so openProfileLink records the address instead of
    // opening a browser.
    UrlLauncher::setInstance(&launcher);
    for (const char *url : {"https://zentrovia.fr/membre/zoe", "javascript:alert(1)", "file:///etc/passwd"}) {
        auto state = pageOf(QJsonObject{{"profile", QJsonObject{{"profile_url", QString(url)}}}});
        // The link text is there for each of the three addresses. The choice of what may open is
        // made when the link is pressed.
        EXPECT_TRUE(state->profileLinkText().startsWith("Voir sur "));
        state->openProfileLink();
    }
    // Must come before the launcher goes out of scope, or the global pointer would be left
    // dangling.
    UrlLauncher::setInstance(nullptr);
    EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl("https://zentrovia.fr/membre/zoe")});
}

TEST_F(PublicProfileScreenTest, PostsShowTheirTextOnePictureAVideoAndLikes) {
    // The first post has two pictures to choose from, the second has blank text, null likes and a
    // video address with spaces around it, and the third has likes as a string and a video that
    // isn't from YouTube.
    auto state = pageOf(object(R"({"posts": [
        {"content_html": "<p>Salut</p>", "thumbnail_url": "https://zentrovia.fr/a.jpg",
         "external_image_url": "https://ailleurs.fr/b.jpg", "likes_count": 4},
        {"content_html": " ", "external_image_url": "https://ailleurs.fr/b.jpg", "likes_count": null,
         "video_url": " https://youtu.be/dQw4w9WgXcQ "},
        {"content_html": "<p>Texte seul</p>", "likes_count": "12", "video_url": "https://vimeo.com/1"}
    ], "collection_games": [{"name": "Celeste", "image_url": ""}, {}], "hype_games": "?"})"));
    const ProfilePostListModel &posts = *state->posts();
    ASSERT_EQ(posts.count(), 3);
    struct Seen {
        QString html, imageUrl, videoId, likesLine;
        bool operator==(const Seen &) const = default;
    };
    // Reads through the roles, as a QML delegate does, so the mapping from role to value is
    // covered too.
    auto seen = [&](int row) {
        const QModelIndex at = posts.index(row);
        return Seen{at.data(ProfilePostListModel::HtmlRole).toString(),
                    at.data(ProfilePostListModel::ImageUrlRole).toString(),
                    at.data(ProfilePostListModel::VideoIdRole).toString(),
                    at.data(ProfilePostListModel::LikesLineRole).toString()};
    };
    // The thumbnail wins over the external picture, which the second post shows for want of a
    // thumbnail.
    EXPECT_EQ(seen(0), (Seen{"<p>Salut</p>", "https://zentrovia.fr/a.jpg", "", "4 j'aime"}));
    EXPECT_EQ(seen(1), (Seen{"", "https://ailleurs.fr/b.jpg", "dQw4w9WgXcQ", "0 j'aime"}));
    // The Vimeo address yields no video id, so this card has no video.
    EXPECT_EQ(seen(2), (Seen{"<p>Texte seul</p>", "", "", "12 j'aime"}));
    EXPECT_TRUE(
        posts.index(1).data(ProfilePostListModel::VideoThumbnailRole).toString().contains("dQw4w9WgXcQ"));
    const ProfileGameListModel &games = *state->collectionGames();
    ASSERT_EQ(games.count(), 2);
    EXPECT_EQ(games.index(0).data(ProfileGameListModel::NameRole).toString(), "Celeste");
    // A game without any field keeps its row and gets a fallback name, so the rows still match the
    // entries of the reply.
    EXPECT_EQ(games.index(1).data(ProfileGameListModel::NameRole).toString(), "Jeu");
    EXPECT_EQ(state->hypeGames()->count(), 0);
}

TEST_F(PublicProfileScreenTest, PublishingPostsOnTheProfileThenReloadsIt) {
    signIn(1);
    auto state = openPage(0);
    // Publishing is tried on the signed-in member's own page, which id 0 opens.
    ASSERT_TRUE(state->isSelf());
    const int before = state->posts()->count();
    const int loads = requests(kPublic);
    state->setDraft("   ");
    state->publish(); // blank: nothing
    spinFor(50);
    EXPECT_EQ(requests(kCommunity + "/post"), 0);

    state->setDraft("  Nouveau run ce soir !  ");
    state->publish();
    EXPECT_TRUE(state->publishing());
    // The flag covers the post and the reload after it, which is why the request count and the new
    // row can be checked straight away below.
    ASSERT_TRUE(waitUntil([&] { return !state->publishing(); }));
    ASSERT_EQ(requests(kCommunity + "/post"), 1);
    const SiteRequest post = site->requestsTo(kCommunity + "/post").first();
    EXPECT_EQ(post.formValue("content"), "Nouveau run ce soir !");
    EXPECT_EQ(post.formValue("visibility"), "public");
    EXPECT_EQ(post.formValue("image_url"), "");
    EXPECT_EQ(state->draft(), "");
    EXPECT_EQ(requests(kPublic), loads + 1);
    EXPECT_EQ(state->posts()->count(), before + 1);
    EXPECT_EQ(notification(), "Publication envoyée.");
}

TEST_F(PublicProfileScreenTest, AReloadChangesOnlyWhatTheNewReplyChanges) {
    signIn(1);
    auto state = openPage(2);
    ASSERT_GT(state->posts()->count(), 0);
    ASSERT_GT(state->collectionGames()->count(), 0);
    // In Fatal mode the tester aborts the run as soon as the model breaks the rules for announcing
    // row changes, for example a wrong range.
    QAbstractItemModelTester postsTester(state->posts(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester gamesTester(state->collectionGames(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    Heard heard(*state);
    const Heard::Rows none;
    // Each round starts and ends one load, giving 2 x 2 = 4 load signals. The replies carry the
    // same content, so no other group may signal.
    for (int reload = 0; reload < 2; ++reload) {
        state->retry();
        ASSERT_EQ(state->status(), LoadState::Loading);
        ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
        ASSERT_EQ(state->status(), LoadState::Ready);
    }
    EXPECT_EQ(heard.load.size(), 4); // waiting, then shown, twice
    EXPECT_EQ(heard.identity.size() + heard.stats.size() + heard.relation.size() + heard.handles.size(), 0);
    EXPECT_EQ(heard.posts, none);
    EXPECT_EQ(heard.collection, none);
    EXPECT_EQ(heard.hype, none);

    // A follow: its reload changes the relation and the counts, and nothing else.
    state->toggleFollow();
    ASSERT_TRUE(waitUntil([&] { return !state->relationBusy(); }));
    ASSERT_EQ(state->followLabel(), "Ne plus suivre");
    // One signal for the press and its reload together. The two earlier reloads added none, so the
    // totals since construction can be compared directly.
    EXPECT_EQ(heard.relation.size(), 1);
    EXPECT_EQ(heard.stats.size(), 1);
    EXPECT_EQ(heard.identity.size() + heard.handles.size(), 0);
    EXPECT_EQ(heard.posts, none);
    EXPECT_EQ(heard.collection, none);
}

TEST_F(PublicProfileScreenTest, ANewPostIsOneRowInsertedAmongTheCardsShown) {
    signIn(1);
    auto state = openPage(0);
    const QList<CommunityPostRecord> before = state->posts()->posts();
    // With at least two cards, an insertion that disturbed its neighbours would show.
    ASSERT_GT(before.size(), 1);
    QAbstractItemModelTester tester(state->posts(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Heard heard(*state);
    state->setDraft("Nouveau run ce soir !");
    state->publish();
    ASSERT_TRUE(waitUntil([&] { return !state->publishing(); }));
    ASSERT_EQ(state->posts()->count(), before.size() + 1);
    // One inserted row and zeros for the rest: a view can keep the cards it already has.
    EXPECT_EQ(heard.posts, (Heard::Rows{1, 0, 0, 0, 0}));
    QList<CommunityPostRecord> kept = state->posts()->posts();
    // The new post is taken out by its text, wherever it landed. What is left must equal the old
    // list in content and order.
    kept.removeIf(
        [](const CommunityPostRecord &post) { return post.contentText() == "Nouveau run ce soir !"; });
    EXPECT_EQ(kept, before);
    EXPECT_EQ(heard.identity.size() + heard.stats.size() + heard.relation.size() + heard.handles.size(), 0);
}

TEST_F(PublicProfileScreenTest, AFailedPostKeepsTheTextAndAFailedReloadAfterAPostShowsTheFailedView) {
    signIn(1);
    auto state = openPage(0);
    // Scripted for one request, so the second publish reaches the site's own route and succeeds.
    site->scriptOnce(
        "POST", kCommunity + "/post",
        SiteReply::json(object(R"({"success": false, "message": "Trop de publications."})"), 429));
    state->setDraft("Premier essai");
    state->publish();
    ASSERT_TRUE(waitUntil([&] { return !state->publishing(); }));
    EXPECT_TRUE(notification().startsWith("Erreur publication: ")) << notification().toStdString();
    EXPECT_EQ(state->draft(), "Premier essai");
    EXPECT_EQ(state->status(), LoadState::Ready);

    // The page is already loaded, so this reply goes to the reload that follows the second post.
    site->scriptOnce("GET", kPublic,
                     SiteReply::json(object(R"({"success": false, "message": "Site en maintenance."})")));
    // Sends the draft kept from the refused attempt, with no need to type it again.
    state->publish();
    ASSERT_TRUE(waitUntil([&] { return !state->publishing(); }));
    EXPECT_EQ(requests(kCommunity + "/post"), 2);
    // The post went through and the reload didn't: the draft is cleared and the success is
    // announced, while the page itself shows the reload's error.
    EXPECT_EQ(state->status(), LoadState::Failed);
    EXPECT_EQ(state->errorText(), "Site en maintenance.");
    EXPECT_EQ(notification(), "Publication envoyée.");
    EXPECT_EQ(state->draft(), "");
}

TEST_F(PublicProfileScreenTest, OnlyTheNewestOfTwoLoadsShows) {
    signIn(1);
    auto state = openPage(2);
    // The reply stays with the site until release() is called, which lets the test choose the
    // order in which the two loads end.
    auto older = std::make_shared<SiteHold>();
    site->scriptOnce("GET", kPublic + "/2",
                     SiteReply::json(object(R"({"success": false, "message": "ancienne"})")).heldBy(older));
    const int loads = requests(kPublic + "/2");
    state->retry();
    // The first retry must have reached the site before the second starts, or the held reply could
    // go to the newer load.
    ASSERT_TRUE(waitUntil([&] { return requests(kPublic + "/2") == loads + 1; }));
    state->retry();
    ASSERT_TRUE(waitUntil([&] { return settled(*state); }));
    older->release();
    spinFor(600);
    // Had the late refusal been applied, the status would be Failed with "ancienne" as its text.
    EXPECT_EQ(state->status(), LoadState::Ready);
}

TEST_F(PublicProfileScreenTest, TheLatestPickedImageWinsAndPublishWaitsForItsUpload) {
    signIn(1);
    FakeFilePicker picker;
    FilePicker::setInstance(&picker);
    QStringList files;
    for (const char *name : {"old.png", "new.png"}) {
        // The file is closed at the end of each turn of the loop, so its bytes are on disk before
        // the upload reads them.
        QFile file(tempDir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n fake", 14));
        files.append(file.fileName());
    }
    // One answer for each pick, in order. The nullopt stands for a dialog closed without a choice.
    picker.images = {files.at(0), files.at(1), std::nullopt};
    auto state = openPage(0);
    const QString upload = kCommunity + "/upload-media";
    site->scriptOnce(
        "POST", upload,
        SiteReply::json(object(R"({"success": true, "url": "https://zentrovia.fr/old.png"})"), 201)
            .withDelay(600));
    state->pickImage();
    ASSERT_TRUE(waitUntil([&] { return state->uploading(); }));
    state->setDraft("Avec une image");
    state->publish(); // an upload is running: nothing is sent
    state->pickImage();
    // Waits for both uploads to have arrived and for none to be running, with a limit well above
    // the scripted 600 ms.
    ASSERT_TRUE(waitUntil([&] { return requests(upload) == 2 && !state->uploading(); }, 8000));
    EXPECT_EQ(requests(kCommunity + "/post"), 0);
    // The scripted slow reply went to whichever upload reached the site first; the picture kept is
    // the one of the later pick (new.png) either way.
    const QString latest = state->pickedImageUrl();
    // The two uploads overlap, so their order of arrival isn't fixed. The first request recorded
    // tells which file got the scripted address.
    const bool newArrivedFirst = site->requestsTo(upload).first().part("image")->fileName == "new.png";
    if (newArrivedFirst) {
        EXPECT_EQ(latest, "https://zentrovia.fr/old.png");
    } else {
        EXPECT_TRUE(latest.startsWith(site->origin())) << latest.toStdString();
    }
    EXPECT_EQ(notification(), "Image ajoutée depuis la galerie.");
    state->pickImage(); // cancelled: the picture stays
    spinFor(100);
    EXPECT_EQ(state->pickedImageUrl(), latest);

    state->publish();
    ASSERT_TRUE(waitUntil([&] { return requests(kCommunity + "/post") == 1 && !state->publishing(); }));
    // The address sent is the one the page was showing, and the picture is then cleared so that a
    // later post doesn't repeat it.
    EXPECT_EQ(site->requestsTo(kCommunity + "/post").first().formValue("image_url"), latest);
    EXPECT_EQ(state->pickedImageUrl(), "");
    FilePicker::setInstance(nullptr);
}

TEST_F(PublicProfileScreenTest, AFailedUploadSaysSo) {
    signIn(1);
    FakeFilePicker picker;
    FilePicker::setInstance(&picker);
    picker.images = {tempDir.filePath("absent.png")};
    site->script("POST", kCommunity + "/upload-media", SiteReply::text("non", "text/plain", 413));
    // The file does exist in spite of its name, so the error can't come from a missing file.
    QFile file(tempDir.filePath("absent.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("img");
    file.close();
    auto state = openPage(0);
    state->pickImage();
    ASSERT_TRUE(waitUntil([&] { return notification().startsWith("Erreur image: "); }));
    EXPECT_EQ(state->pickedImageUrl(), "");
    EXPECT_FALSE(state->uploading());
    FilePicker::setInstance(nullptr);
}

} // namespace
