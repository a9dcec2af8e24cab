// The site client against the run's real WordPress (Debian's package, seeded from fixtures.json):
// what a member does on a plain WordPress, without the site's own plugin routes.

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
                                     postIds({"critique-astro-bot"})};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const WpApiService::ArticlePage result = runSync(api.fetchLatestArticlesPage(2, std::nullopt, page));
        EXPECT_EQ(idsOf(result.articles), pages[page - 1]);
        EXPECT_EQ(result.total, 5);
        EXPECT_EQ(result.totalPages, 3);
    }
    // Past the last page WordPress answers 400: an empty page, and no totals to replace the known ones.
    const WpApiService::ArticlePage past = runSync(api.fetchLatestArticlesPage(2, std::nullopt, 4));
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
    EXPECT_EQ(names, QStringList({"Actualités=3", "Critiques=1", "Rétro=2"}));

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
    EXPECT_EQ(article.commentCount, 0); // WordPress sends none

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
    // One comment only: WordPress refuses a second one from the same address within 15 s.
}

TEST_F(WordPressClientTest, GuestCommentIsRefusedByAPlainWordPress) {
    // WordPress takes no guest comment over its REST routes and the site's own route is missing:
    // the member is told, and nothing is posted.
    const qint64 post = wp.postId("critique-astro-bot");
    try {
        runSync(api.submitComment({post, "Super !", 0, QString("Zoé"), QString("zoe@example.fr")}));
        ADD_FAILURE() << "a plain WordPress took a guest comment";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().startsWith("Erreur commentaire (401/404): "))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains("rest_comment_login_required"));
    }
    EXPECT_TRUE(runSync(api.fetchCommentsForArticle(post)).isEmpty());
}

} // namespace
