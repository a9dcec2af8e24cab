// What the site client asks a real WordPress, and in how many round trips: the lists without the
// bodies, and the requests that do not wait for each other leaving together, through a proxy that
// gives every request a round trip of 300 ms.

#include "services/wp_api_service_testing.h"
#include "support/delaying_proxy.h"
#include "support/real_wordpress.h"

#include <QUrl>
#include <chrono>

using T = WpApiServiceTesting;

namespace {

constexpr std::chrono::milliseconds kRoundTrip{300};

class WordPressRoundTripsTest : public RealWordPressTest {
protected:
    /// From here on the client reaches the site through the proxy, as its own host still.
    void throughProxy() {
        const QUrl site(wp.origin);
        proxy = std::make_unique<DelayingProxy>(site.host(), quint16(site.port()), kRoundTrip);
        ASSERT_TRUE(proxy->listen());
        T::setSettings(proxy->origin(), site.authority());
    }
    std::string chain() const { return proxy->deepestChain().join(" → ").toStdString(); }

    WpApiService api;
    std::unique_ptr<DelayingProxy> proxy;
};

TEST_F(WordPressRoundTripsTest, ListsCarryNoBodyButTheirPicturesAuthorsAndCategories) {
    // Measured on WordPress 6.1: with `_fields` a post embeds only the links `_fields` names.
    const QList<Article> listed = runSync(api.fetchLatestArticles(20));
    ASSERT_EQ(listed.size(), 7);
    for (const Article &article : listed) {
        SCOPED_TRACE(article.id);
        EXPECT_TRUE(article.contentHtml.isEmpty());
        EXPECT_EQ(article.isProtected, article.id == wp.postId("coin-des-membres"));
        EXPECT_FALSE(article.title.isEmpty());
        EXPECT_FALSE(article.authorName.isEmpty());
        EXPECT_FALSE(article.categoryName.isEmpty());
    }
    const Article &first = listed.first();
    EXPECT_EQ(first.id, wp.postId("silksong-date-de-sortie"));
    EXPECT_EQ(first.excerpt, "Team Cherry lève le voile sur l\u2019attente la plus longue du jeu indé.");
    EXPECT_EQ(first.imageUrl, wp.seeded.value("media")
                                  .toObject()
                                  .value("silksong-date-de-sortie")
                                  .toObject()
                                  .value("source_url")
                                  .toString());
    EXPECT_EQ(first.authorName, "Rédaction Zentrovia");
    EXPECT_EQ(first.categoryName, "Actualités");
    // WordPress writes an excerpt of its own from the body of a post that has none.
    const auto bilan = std::find_if(listed.begin(), listed.end(),
                                    [&](const Article &a) { return a.id == wp.postId("switch-2-bilan"); });
    ASSERT_NE(bilan, listed.end());
    EXPECT_TRUE(bilan->excerpt.startsWith("La console hybride de Nintendo poursuit sa route"));

    // The article asks for its body.
    const Article opened = runSync(api.fetchArticleById(first.id, "post"));
    EXPECT_TRUE(opened.contentHtml.contains("Pharloom sur PC &amp; consoles."));
    EXPECT_EQ(opened.imageUrl, first.imageUrl);
    EXPECT_EQ(opened.categoryName, first.categoryName);
}

TEST_F(WordPressRoundTripsTest, TheFrontPageInOneRoundTrip) {
    throughProxy();
    const QList<Article> front = runSync(api.fetchFrontPageArticles(30));
    ASSERT_EQ(front.size(), 7);
    EXPECT_EQ(front.first().id, wp.postId("megadrive-35-ans")); // the sticky post first
    EXPECT_EQ(proxy->exchanges().size(), 2);
    EXPECT_EQ(proxy->longestChain(), 1) << chain();
}

TEST_F(WordPressRoundTripsTest, ASignedInMemberIsKnownInTwoRoundTrips) {
    // Signed in directly; the profile is then read through the slow link. A plain WordPress has no
    // profile route of the plugin: its 404 and the session's nonce are asked together, then the
    // member with that nonce.
    ASSERT_TRUE(runSync(api.loginMember("camille", "motdepasse", false)));
    throughProxy();
    const MemberProfileRecord profile = runSync(api.fetchMemberProfile());
    EXPECT_EQ(profile.userId(), wp.memberId("camille"));
    EXPECT_EQ(profile.shownName(), "Camille Laurent");
    EXPECT_EQ(proxy->exchanges().size(), 3);
    EXPECT_EQ(proxy->longestChain(), 2) << chain();
}

} // namespace
