// The site client against the run's real WordPress (Debian's package, seeded from fixtures.json):
// what a member does on a plain WordPress, without the site's own plugin routes.

#include "services/member_session.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "support/real_wordpress.h"
#include "utils/app_error.h"

#include <QJsonArray>

using T = WpApiServiceTesting;

namespace {

const QString kStoreKey = QStringLiteral("zvr_wp_cookie_map_v1");

QList<qint64> idsOf(const QList<Article> &articles) {
    QList<qint64> ids;
    for (const Article &a : articles)
        ids.append(a.id);
    return ids;
}

class WordPressClientTest : public RealWordPressTest {
protected:
    bool login(const QString &user, const QString &password, bool remember = false) {
        return runSync(api.loginMember(user, password, remember));
    }
    QList<qint64> postIds(std::initializer_list<const char *> slugs) const {
        QList<qint64> ids;
        for (const char *slug : slugs)
            ids.append(wp.postId(slug));
        return ids;
    }

    WpApiService api;
};

// ---- sign-in and sign-out

TEST_F(WordPressClientTest, RightPasswordSignsInThroughCoreWordPress) {
    ASSERT_TRUE(login("camille", "motdepasse"));
    EXPECT_TRUE(WpApiService::hasWpSession());
    EXPECT_TRUE(sessionIsLive(*T::cookieHeader()));
    // Not remembered: nothing in protected storage, and a restart starts signed out.
    EXPECT_FALSE(store.entries.contains(kStoreKey));
    T::resetJar();
    runSync(T::ensureCookiesLoaded());
    EXPECT_FALSE(WpApiService::hasWpSession());
}

TEST_F(WordPressClientTest, RememberedSignInSurvivesARestart) {
    ASSERT_TRUE(login("camille", "motdepasse", true));
    ASSERT_TRUE(store.entries.contains(kStoreKey));
    T::resetJar();
    runSync(T::ensureCookiesLoaded());
    ASSERT_TRUE(WpApiService::hasWpSession());
    EXPECT_TRUE(sessionIsLive(*T::cookieHeader()));
}

TEST_F(WordPressClientTest, WrongPasswordLeavesNoSession) {
    T::setCookie("zv_consent", "oui");
    const auto before = T::jar();
    EXPECT_FALSE(login("camille", "mauvais", true));
    EXPECT_EQ(T::jar(), before);
    EXPECT_FALSE(store.entries.contains(kStoreKey));
    EXPECT_FALSE(login("personne", "motdepasse"));
    EXPECT_EQ(T::jar(), before);
}

TEST_F(WordPressClientTest, SignOutEndsTheSessionAtTheSite) {
    ASSERT_TRUE(login("camille", "motdepasse", true));
    const QByteArray copied = *T::cookieHeader();
    ASSERT_TRUE(sessionIsLive(copied));
    runSync(api.logout());
    EXPECT_TRUE(T::jar().isEmpty());
    EXPECT_FALSE(store.entries.contains(kStoreKey));
    // Copies of the old cookies no longer open anything.
    EXPECT_FALSE(sessionIsLive(copied));
}

// ---- news, categories, article and comments

TEST_F(WordPressClientTest, NewsPagesToTheEndWithTheSiteTotals) {
    const QList<QList<qint64>> pages{postIds({"silksong-date-de-sortie", "switch-2-bilan"}),
                                     postIds({"festival-jeu-video-lyon", "megadrive-35-ans"}),
                                     postIds({"critique-astro-bot", "cent-cinq-commentaires"}),
                                     postIds({"coin-des-membres"})};
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const WpApiService::ArticlePage result = runSync(api.fetchLatestArticlesPage(2, std::nullopt, page));
        EXPECT_EQ(idsOf(result.articles), pages[page - 1]);
        EXPECT_EQ(result.total, 7);
        EXPECT_EQ(result.totalPages, 4);
    }
    // Past the last page WordPress answers 400: an empty page, and no totals to replace the known ones.
    const WpApiService::ArticlePage past = runSync(api.fetchLatestArticlesPage(2, std::nullopt, 5));
    EXPECT_TRUE(past.articles.isEmpty());
    EXPECT_FALSE(past.total.has_value());
    EXPECT_TRUE(runSync(api.fetchLatestArticles(2, std::nullopt, 9)).isEmpty());
}

TEST_F(WordPressClientTest, CategoryListsAndTheirPages) {
    QStringList names;
    for (const QJsonObject &category : runSync(api.fetchArticleCategories()))
        names.append(category.value("name").toString() + "=" +
                     QString::number(category.value("count").toInt()));
    // The empty category and WordPress's unused default one are not listed.
    // The name WordPress keeps as "Jeux &amp; Consoles" reads as written.
    EXPECT_EQ(names, QStringList({"Actualités=3", "Critiques=1", "Jeux & Consoles=2", "Rétro=2"}));

    const qint64 retro = wp.categoryId("retro");
    const WpApiService::ArticlePage first = runSync(api.fetchLatestArticlesPage(1, retro, 1));
    EXPECT_EQ(idsOf(first.articles), postIds({"festival-jeu-video-lyon"}));
    EXPECT_EQ(first.totalPages, 2);
    EXPECT_EQ(idsOf(runSync(api.fetchLatestArticles(1, retro, 2))), postIds({"megadrive-35-ans"}));
    EXPECT_TRUE(runSync(api.fetchLatestArticles(1, retro, 3)).isEmpty());
}

TEST_F(WordPressClientTest, ArticleReadsAsTheRecord) {
    const Article article = runSync(api.fetchArticleById(wp.postId("silksong-date-de-sortie"), "post"));
    EXPECT_EQ(article.title, "Hollow Knight : Silksong a enfin une date de sortie");
    EXPECT_EQ(article.excerpt, "Team Cherry lève le voile sur l\u2019attente la plus longue du jeu indé.");
    EXPECT_EQ(article.imageUrl, wp.seeded.value("media")
                                    .toObject()
                                    .value("silksong-date-de-sortie")
                                    .toObject()
                                    .value("source_url")
                                    .toString());
    EXPECT_EQ(article.authorName, "Rédaction Zentrovia");
    EXPECT_EQ(article.categoryName, "Actualités");
    EXPECT_TRUE(article.contentHtml.contains("Pharloom sur PC &amp; consoles."));
    EXPECT_FALSE(article.commentCount.has_value()); // WordPress sends none: the cards show none

    const Article ampersand = runSync(api.fetchArticleById(wp.postId("switch-2-bilan"), ""));
    EXPECT_EQ(ampersand.title, "Switch 2 & PS5 : le bilan des six premiers mois");
    EXPECT_FALSE(ampersand.imageUrl.has_value());
}

TEST_F(WordPressClientTest, CommentTreeOldestFirstWithoutHeldComments) {
    const QList<ArticleComment> comments =
        runSync(api.fetchCommentsForArticle(wp.postId("silksong-date-de-sortie")));
    ASSERT_EQ(comments.size(), 3);
    EXPECT_EQ(comments[0].id, wp.commentId("camille-1"));
    EXPECT_EQ(comments[0].authorName, "Camille Laurent");
    EXPECT_EQ(comments[0].content, "Enfin ! J\u2019ai hâte.");
    EXPECT_EQ(comments[1].id, wp.commentId("lucas-1"));
    EXPECT_EQ(comments[1].parent, wp.commentId("camille-1"));
    EXPECT_EQ(comments[2].id, wp.commentId("invite-1"));
    EXPECT_EQ(comments[2].authorName, "Invité");
    EXPECT_EQ(comments[2].parent, 0);
}

TEST_F(WordPressClientTest, MemberCommentAppears) {
    // A run again within 15 s would meet WordPress's flood check: lucas's last comment is made older.
    wp.tool({"age-comments", "lucas"});
    ASSERT_TRUE(login("lucas", "motdepasse"));
    const qint64 post = wp.postId("megadrive-35-ans");
    const QString text =
        QStringLiteral("Ma première console, en %1.").arg(QDateTime::currentMSecsSinceEpoch());
    runSync(api.submitComment({post, text, 0, std::nullopt, std::nullopt}));
    const QList<ArticleComment> comments = runSync(api.fetchCommentsForArticle(post));
    const auto mine = std::find_if(comments.begin(), comments.end(),
                                   [&](const ArticleComment &c) { return c.content == text; });
    ASSERT_NE(mine, comments.end());
    EXPECT_EQ(mine->authorName, "Lucas Moreau");
}

TEST_F(WordPressClientTest, GuestCommentIsRefusedByAPlainWordPress) {
    // WordPress takes no guest comment over its REST routes and the site's own route is missing:
    // the member is told in French, and nothing is posted.
    const qint64 post = wp.postId("critique-astro-bot");
    EXPECT_APP_ERROR(
        runSync(api.submitComment({post, "Super !", 0, QString("Zoé"), QString("zoe@example.fr")})),
        "Connectez-vous pour commenter.");
    EXPECT_TRUE(runSync(api.fetchCommentsForArticle(post)).isEmpty());
}

// ---- what the site decides: held comments, ended sessions, failures

TEST_F(WordPressClientTest, NewMemberCommentIsHeldAndSaidSo) {
    // WordPress holds the comments of a member until one of theirs is approved. A new member each
    // run: WordPress also refuses a second comment of one member within 15 s.
    const QString newcomer = QStringLiteral("nouveau%1").arg(QDateTime::currentMSecsSinceEpoch());
    wp.member(newcomer, QStringLiteral("Zoé & Co"));
    ASSERT_TRUE(login(newcomer, "motdepasse"));
    const qint64 post = wp.postId("festival-jeu-video-lyon");
    const QString text = QStringLiteral("Premier message de %1.").arg(newcomer);
    EXPECT_EQ(runSync(api.submitComment({post, text, 0, std::nullopt, std::nullopt})),
              WpApiService::CommentOutcome::Held);
    for (const ArticleComment &comment : runSync(api.fetchCommentsForArticle(post)))
        EXPECT_NE(comment.content, text);

    // A second one at once is WordPress's flood check, said in French.
    EXPECT_APP_ERROR(runSync(api.submitComment({post, text + " Encore.", 0, std::nullopt, std::nullopt})),
                     "Vous commentez trop vite : patientez quelques secondes avant de réessayer.");
}

TEST_F(WordPressClientTest, ThreadOfMoreThanAHundredCommentsIsReadPageByPage) {
    const qint64 post = wp.postId("cent-cinq-commentaires");
    const WpApiService::CommentsPage first = runSync(api.fetchArticleCommentsPage(post, 1));
    ASSERT_EQ(first.comments.size(), 100);
    EXPECT_EQ(first.total, 105);
    EXPECT_EQ(first.totalPages, 2);
    EXPECT_EQ(first.comments.first().content, "Réponse 1 au sondage.");
    const WpApiService::CommentsPage second = runSync(api.fetchArticleCommentsPage(post, 2));
    ASSERT_EQ(second.comments.size(), 5);
    EXPECT_EQ(second.comments.first().content, "Réponse 101 au sondage.");
    EXPECT_EQ(second.comments.last().content, "Réponse 105 au sondage.");
    EXPECT_EQ(second.comments.last().id, wp.commentId("serie-105"));
    // Past the last page WordPress answers an empty one.
    EXPECT_TRUE(runSync(api.fetchArticleCommentsPage(post, 3)).comments.isEmpty());
}

TEST_F(WordPressClientTest, NamesWithEntitiesReadAsWritten) {
    const Article article = runSync(api.fetchArticleById(wp.postId("cent-cinq-commentaires"), "post"));
    EXPECT_EQ(article.categoryName, "Jeux & Consoles");
    const QList<ArticleComment> comments = runSync(api.fetchCommentsForArticle(wp.postId("switch-2-bilan")));
    ASSERT_EQ(comments.size(), 2);
    EXPECT_EQ(comments[1].authorName, "Zoé & Co");
    // The member's own name, from core WordPress (this site has no profile route of the plugin).
    ASSERT_TRUE(login("zoe", "motdepasse"));
    const MemberProfileRecord profile = runSync(api.fetchMemberProfile());
    EXPECT_EQ(profile.userId(), wp.memberId("zoe"));
    EXPECT_EQ(profile.shownName(), "Zoé & Co");
    EXPECT_EQ(profile.email(), "zoe@example.fr");
}

TEST_F(WordPressClientTest, ProtectedPostSaysSoAndNamesItsPage) {
    const Article article = runSync(api.fetchArticleById(wp.postId("coin-des-membres"), "post"));
    EXPECT_TRUE(article.isProtected);
    EXPECT_TRUE(article.content.isEmpty());
    EXPECT_TRUE(article.excerpt.isEmpty());
    EXPECT_EQ(article.link, wp.origin + "/coin-des-membres/");
    // WordPress refuses its comments (in the client's French, wordpress_errors_test): the page does
    // not ask for them.
    EXPECT_THROW(runSync(api.fetchCommentsForArticle(article.id)), AppError);
}

TEST_F(WordPressClientTest, FrontPagePutsStickyPostsFirst) {
    const QList<Article> front = runSync(api.fetchFrontPageArticles(3));
    EXPECT_EQ(idsOf(front), postIds({"megadrive-35-ans", "silksong-date-de-sortie", "switch-2-bilan",
                                     "festival-jeu-video-lyon"}));
}

TEST_F(WordPressClientTest, SessionEndedAtTheSiteSignsTheMemberOut) {
    wp.member("session-finie");
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "noticed at start" : "noticed by a comment");
        T::resetJar();
        MemberSession::resetForTesting();
        TransientNotifications::instance().dismiss();
        ASSERT_TRUE(login("session-finie", "motdepasse", true));
        ASSERT_TRUE(store.entries.contains(kStoreKey));
        runSync(MemberSession::instance().reload());
        ASSERT_TRUE(MemberSession::instance().signedIn());

        // Signed out everywhere, on the site.
        wp.tool({"end-sessions", "session-finie"});
        if (atStart) {
            // A restart: the stored jar, then the shell's first reload.
            T::resetJar();
            runSync(T::ensureCookiesLoaded());
            ASSERT_TRUE(WpApiService::hasWpSession());
            runSync(MemberSession::instance().reload());
        } else {
            EXPECT_APP_ERROR(runSync(api.submitComment({wp.postId("megadrive-35-ans"), "Encore là ?", 0,
                                                        std::nullopt, std::nullopt})),
                             "Session expirée : reconnectez-vous.");
        }
        EXPECT_FALSE(MemberSession::instance().signedIn());
        EXPECT_FALSE(WpApiService::hasWpSession());
        EXPECT_TRUE(T::jar().isEmpty());
        EXPECT_TRUE(waitUntil([&] { return !store.entries.contains(kStoreKey); }));
        EXPECT_TRUE(TransientNotifications::instance().visible());
        EXPECT_EQ(TransientNotifications::instance().text(), "Session expirée : reconnectez-vous.");
    }
    MemberSession::resetForTesting();
}

TEST_F(WordPressClientTest, SiteThatFailsAtStartKeepsTheMemberSignedIn) {
    // The faults plugin: with this cookie every REST route fails, with a PHP fatal error or with an
    // HTML page sent as 200, as a site whose plugin broke since the member last ran the client.
    for (const char *fault : {"panne", "page"}) {
        SCOPED_TRACE(fault);
        T::resetJar();
        MemberSession::resetForTesting();
        TransientNotifications::instance().dismiss();
        ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", true)));
        T::setCookie(QStringLiteral("zvr_rest"), QString::fromLatin1(fault));
        // A new run: the shell's first reload meets the failing site.
        MemberSession::resetForTesting();
        runSync(MemberSession::instance().reload());
        EXPECT_TRUE(MemberSession::instance().signedIn());
        EXPECT_EQ(MemberSession::instance().userId(), wp.memberId("camille"));
        EXPECT_TRUE(MemberSession::instance().siteUnreachable());
        EXPECT_TRUE(WpApiService::hasWpSession());
        EXPECT_TRUE(TransientNotifications::instance().text().startsWith("Le site ne répond pas"));

        // The site works again: the next reload finds her whole profile.
        T::setCookie(QStringLiteral("zvr_rest"), QStringLiteral("ouverte"));
        runSync(MemberSession::instance().reload());
        EXPECT_FALSE(MemberSession::instance().siteUnreachable());
        EXPECT_EQ(MemberSession::instance().displayName(), "Camille Laurent");
    }
    MemberSession::resetForTesting();
}

TEST_F(WordPressClientTest, SignInWithoutRememberLastsTheBrowserSession) {
    wp.member("souvenir");
    // WordPress gives a remembered session 14 days, another 2 days (its cookies then have no expiry).
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember);
        wp.tool({"end-sessions", "souvenir"});
        T::resetJar();
        ASSERT_TRUE(login("souvenir", "motdepasse", remember));
        const QList<QByteArray> left = wp.tool({"sessions", "souvenir"}).trimmed().split('\n');
        ASSERT_EQ(left.size(), 1);
        // The seconds left, rounded to days: the sign-in may or may not have taken a second.
        const qint64 days = (left.first().toLongLong() + 43200) / 86400;
        EXPECT_EQ(days, remember ? 14 : 2);
    }
}

TEST_F(WordPressClientTest, FailingSiteIsNotAWrongPassword) {
    // The test site's faults plugin: "panne" in a sign-in or a comment is a PHP fatal error there.
    EXPECT_APP_ERROR(runSync(api.loginMember("panne", "motdepasse", false)),
                     "Le site est indisponible (500). Réessayez plus tard.");
    EXPECT_FALSE(WpApiService::hasWpSession());
    ASSERT_TRUE(login("camille", "motdepasse"));
    EXPECT_APP_ERROR(runSync(api.submitComment(
                         {wp.postId("megadrive-35-ans"), "Site en panne ?", 0, std::nullopt, std::nullopt})),
                     "Le site est indisponible (500). Réessayez plus tard.");
}

} // namespace
