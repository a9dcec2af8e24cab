/*
 * Runs the comments panel's state against the test site, from the loading of a post's comments to
 * the sending of a new one. Each test builds a panel, waits for its list, fills in the fields and
 * submits, then looks at the request the site received, the notification and the list. A
 * successful post emits posted, on which the fixture starts a new load as the article page would,
 * so the list has to be waited for again before its rows are read. A failed post emits nothing and
 * keeps what was typed.
 */
#include "news/comments/discuz_comments_panel_state.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;

class DiscuzCommentsPanelTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // TransientNotifications is one shared instance, so a new spy for each test starts the
        // count at zero.
        notifications = std::make_unique<QSignalSpy>(&TransientNotifications::instance(),
                                                     &TransientNotifications::changed);
    }

    // Opens a session in the site's own account store and hands its cookie to the app. The tests
    // call it before building the panel, which reports being signed in as soon as it is built.
    void signIn(int userId) {
        WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie,
                                       site->store<SiteAccounts>().openSession(userId));
    }
    /// A panel as the article page builds it, following a load of the post's comments that the
    /// test replaces whenever the panel posts, as the page does.
    std::unique_ptr<DiscuzCommentsPanelState> panelFor(qint64 postId) {
        // No QML engine creates the panel here, so componentComplete is called by hand, once the
        // API and the post id are set.
        auto panel = std::make_unique<DiscuzCommentsPanelState>();
        panel->setApi(&api);
        panel->setPostId(double(postId));
        panel->componentComplete();
        reload(*panel);
        // The panel is also the connection's context, so the connection ends with it. The lambda
        // takes the raw pointer because ownership passes to the caller, and the address stays the
        // same.
        QObject::connect(panel.get(), &DiscuzCommentsPanelState::posted, panel.get(),
                         [this, p = panel.get()] { reload(*p); });
        return panel;
    }
    // Returns while the load is still running: wait for listed() before reading the rows.
    void reload(DiscuzCommentsPanelState &panel) {
        panel.setCommentsFuture(CommentsLoad::start(api.service(), panel.postId(), &panel));
    }
    // True for a ready, an empty and a failed list alike, so a wait on it also ends when the load
    // fails.
    static bool listed(const DiscuzCommentsPanelState &panel) {
        return panel.listState() != LoadState::Loading;
    }
    // Gives -1 for a comment that is not shown, since 0 is the depth of a top-level one.
    static int depthOf(const DiscuzCommentsPanelState &panel, const QString &content) {
        for (const CommentThreadModel::Row &row : panel.threads()->rows()) {
            if (row.comment.content == content)
                return row.depth;
        }
        return -1;
    }
    // Counts posts on both routes, so one sent to the mobile route is seen too.
    QList<SiteRequest> commentPosts() const {
        QList<SiteRequest> posts;
        for (const SiteRequest &r : site->requests()) {
            if (r.method == "POST" && (r.path == kWp + "/comments" || r.path == kMobile + "/comments"))
                posts.append(r);
        }
        return posts;
    }
    QString notification() const { return TransientNotifications::instance().text(); }

    SiteApi api;
    std::unique_ptr<QSignalSpy> notifications;
};

TEST_F(DiscuzCommentsPanelTest, AGuestCommentIsHeldForModerationAndNotListedAfterTheReload) {
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    EXPECT_FALSE(panel->signedIn());
    EXPECT_EQ(panel->commentCount(), 3);
    EXPECT_EQ(panel->listState(), LoadState::Ready);
    QSignalSpy posted(panel.get(), &DiscuzCommentsPanelState::posted);

    // The spaces around the name and the text show that trimming applies to what is sent, while
    // the name field keeps its own.
    panel->setGuestName(QStringLiteral(" Zoé "));
    panel->setGuestEmail(QStringLiteral("zoe@exemple.fr"));
    panel->setCommentText(QStringLiteral("  Vivement la démo !  "));
    // Runs the submission to its end. posted is emitted on the way and starts the reload, which is
    // why the list is loading again a few lines below.
    runSync(panel->submitFlow());
    EXPECT_EQ(notification(), "Commentaire envoyé (en attente de modération).");
    EXPECT_EQ(posted.size(), 1);
    EXPECT_FALSE(panel->submitting());
    EXPECT_EQ(panel->commentText(), QString());
    EXPECT_EQ(panel->guestName(), " Zoé "); // name and e-mail stay for the next comment
    const SiteRequest sent = commentPosts().last();
    EXPECT_EQ(sent.formValue("content"), "Vivement la démo !");
    EXPECT_EQ(sent.formValue("author_name"), "Zoé");
    EXPECT_EQ(sent.formValue("author_email"), "zoe@exemple.fr");

    // The count keeps the last result while the reload runs; the held comment is not listed after it.
    EXPECT_EQ(panel->listState(), LoadState::Loading);
    EXPECT_EQ(panel->commentCount(), 3);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    EXPECT_EQ(panel->commentCount(), 3);
    EXPECT_EQ(depthOf(*panel, "Vivement la démo !"), -1);
}

TEST_F(DiscuzCommentsPanelTest, ASignedInMemberPostsWithoutNameOrEMail) {
    signIn(2);
    auto panel = panelFor(101);
    EXPECT_TRUE(panel->signedIn());
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    // Filled in on purpose: for a signed-in member these fields must not reach the request.
    panel->setGuestName(QStringLiteral("Pas moi"));
    panel->setGuestEmail(QStringLiteral("pas@moi.fr"));
    panel->setCommentText(QStringLiteral("Enfin une date !"));
    runSync(panel->submitFlow());
    EXPECT_EQ(notification(), "Commentaire publié.");
    const SiteRequest sent = commentPosts().last();
    EXPECT_EQ(sent.path, kWp + "/comments");
    EXPECT_TRUE(sent.formValue("author_name").isEmpty());
    EXPECT_TRUE(sent.formValue("author_email").isEmpty());
    // The two checks above would also pass for fields sent empty; this one shows that they are
    // absent from the body.
    EXPECT_FALSE(sent.body.contains("author_"));
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    EXPECT_EQ(depthOf(*panel, "Enfin une date !"), 0);
    // The three comments of the post and this one, published at once.
    EXPECT_EQ(panel->commentCount(), 4);
}

TEST_F(DiscuzCommentsPanelTest, AMemberCommentHeldByTheSiteIsSaidToWait) {
    signIn(3); // Inès: no comment of hers approved yet, so WordPress holds this one
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    panel->setCommentText(QStringLiteral("Mon premier commentaire"));
    runSync(panel->submitFlow());
    EXPECT_EQ(notification(), "Commentaire envoyé (en attente de modération).");
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    EXPECT_EQ(depthOf(*panel, "Mon premier commentaire"), -1);
    EXPECT_EQ(panel->commentCount(), 3);

    // A page of a cache answering 200 is no comment posted.
    site->scriptOnce("POST", kWp + "/comments", SiteReply::html("<html><body>En cache</body></html>"));
    // An unreadable answer counts as a failure, so the text stays in the field, where a success
    // would have emptied it.
    panel->setCommentText(QStringLiteral("Deuxième"));
    runSync(panel->submitFlow());
    EXPECT_EQ(notification(),
              "Erreur commentaire: Le site a envoyé une réponse illisible. Réessayez plus tard.");
    EXPECT_EQ(panel->commentText(), "Deuxième");
}

TEST_F(DiscuzCommentsPanelTest, AReplyToAReplyGoesUnderItOneLevelDeeper) {
    signIn(1);
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    ASSERT_EQ(depthOf(*panel, "Pareil, ça fait des années…"), 1); // comment 302, a reply to 301
    // Sets the target that the next submission sends as parent. It lasts until a post succeeds.
    panel->setReply(302, QStringLiteral("Lucas Moreau"));
    EXPECT_TRUE(panel->replying());
    EXPECT_EQ(panel->replyToId(), 302);
    panel->setCommentText(QStringLiteral("Et moi donc."));
    runSync(panel->submitFlow());
    EXPECT_EQ(commentPosts().last().formValue("parent"), "302");
    EXPECT_FALSE(panel->replying()); // a success ends the reply
    EXPECT_EQ(panel->replyToId(), 0);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    // 301 is at depth 0 and 302 at depth 1, so an answer to 302 lands at depth 2.
    EXPECT_EQ(depthOf(*panel, "Et moi donc."), 2);
    // Right below the comment it answers.
    const auto &rows = panel->threads()->rows();
    // Stops one row early so that the row after the match always exists.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i].comment.id == 302) {
            EXPECT_EQ(rows[i + 1].comment.content, "Et moi donc.");
        }
    }
}

TEST_F(DiscuzCommentsPanelTest, BothRoutesRefusingKeepTheTextAndTheReplyTarget) {
    signIn(1);
    // The first route refuses with 403 and the second with 503. The notification below names 503,
    // so the panel tried the second route and reports its failure.
    site->script("POST", kWp + "/comments", SiteReply::wpError(403, "rest_forbidden", "Interdit."));
    site->script("POST", kMobile + "/comments", SiteReply::text("en maintenance", "text/plain", 503));
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    QSignalSpy posted(panel.get(), &DiscuzCommentsPanelState::posted);
    panel->setReply(301, QStringLiteral("Camille Laurent"));
    panel->setCommentText(QStringLiteral("Un avis"));
    runSync(panel->submitFlow());
    // The site's failure in French, not its raw bodies.
    EXPECT_EQ(notification(), "Erreur commentaire: Le site est indisponible (503). Réessayez plus tard.");
    EXPECT_EQ(panel->commentText(), "Un avis");
    EXPECT_EQ(panel->replyToId(), 301);
    EXPECT_EQ(panel->replyToName(), "Camille Laurent");
    EXPECT_FALSE(panel->submitting());
    // Without posted no reload starts, and the list stays as it was.
    EXPECT_EQ(posted.size(), 0);
}

TEST_F(DiscuzCommentsPanelTest, BlankTextSendsNothingAndAGuestNeedsNameAndEMail) {
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    // Clears what the load may have notified, so the next count concerns the blank submission
    // alone.
    notifications->clear();
    panel->setCommentText(QStringLiteral(" \n\t "));
    runSync(panel->submitFlow());
    EXPECT_EQ(notifications->size(), 0);
    // Nobody is signed in, so both fields are required. Each pair leaves one of them empty or made
    // of spaces, which counts as empty.
    for (const auto &[name, email] : QList<std::pair<QString, QString>>{
             {"Zoé", ""}, {"", "zoe@exemple.fr"}, {"  ", "zoe@exemple.fr"}, {"Zoé", "   "}}) {
        panel->setGuestName(name);
        panel->setGuestEmail(email);
        panel->setCommentText(QStringLiteral("Bonjour"));
        runSync(panel->submitFlow());
        EXPECT_EQ(notification(), "Nom et e-mail requis pour commenter.");
        EXPECT_EQ(panel->commentText(), "Bonjour");
        EXPECT_FALSE(panel->submitting());
    }
    // Gives a request that would leave late the time to show up before checking that none was
    // sent.
    spinFor(100);
    EXPECT_TRUE(commentPosts().isEmpty());
}

TEST_F(DiscuzCommentsPanelTest, APanelClosedDuringItsPostShowsAndTellsNothing) {
    signIn(1);
    // Holds the site's answer back, so that the panel can be destroyed while its post is under
    // way.
    auto post = std::make_shared<SiteHold>();
    site->script("POST", kWp + "/comments", SiteReply::json(QJsonObject{{"id", 999}}, 201).heldBy(post));
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    int posted = 0;
    QObject::connect(panel.get(), &DiscuzCommentsPanelState::posted, [&] { ++posted; });
    panel->setCommentText(QStringLiteral("Parti trop tôt"));
    // submit() returns at once, whereas runSync would wait for the answer being held.
    panel->submit();
    EXPECT_TRUE(panel->submitting());
    // The request must have reached the site first; otherwise the panel would close before its
    // post and the test would cover another case.
    ASSERT_TRUE(waitUntil([&] { return !commentPosts().isEmpty(); }));
    notifications->clear();
    // Destroyed before the answer is released, so a success arrives with no panel left to announce
    // it.
    panel.reset();
    post->release();
    spinFor(800);
    EXPECT_EQ(notifications->size(), 0);
    EXPECT_EQ(posted, 0);
}

TEST_F(DiscuzCommentsPanelTest, AFailedLoadShowsItsErrorAndCountsNothing) {
    // Valid JSON, but an object where a list of comments is expected: the load fails on its
    // format, not on the network.
    site->script("GET", kWp + "/comments", SiteReply::rawJson(R"({"oops": 1})"));
    auto panel = panelFor(101);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    EXPECT_EQ(panel->listState(), LoadState::Failed);
    EXPECT_EQ(panel->loadError(), "Format commentaires invalide.");
    EXPECT_EQ(panel->commentCount(), 0);

    // Replies whose parents are not loaded: counted, shown nowhere, so the empty text stands.
    site->clearScripts();
    site->script(
        "GET", kWp + "/comments",
        SiteReply::rawJson(R"([{"id": 7, "parent": 70, "author_name": "A", "date": "2026-03-01T10:00:00",
                                         "content": {"rendered": "<p>orpheline</p>"}}])"));
    // The same panel follows a new load, whose result replaces the error.
    reload(*panel);
    ASSERT_TRUE(waitUntil([&] { return listed(*panel); }));
    EXPECT_EQ(panel->listState(), LoadState::Empty);
    // The count includes the reply to the absent comment 70, while the list state goes by the rows
    // shown, of which there are none.
    EXPECT_EQ(panel->commentCount(), 1);
}

} // namespace
