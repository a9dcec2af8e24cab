/*
 * Exercises the state behind the article page without its QML, against a test site whose replies
 * can be scripted, held back or delayed. open() hands the state the record that the page was
 * opened with and completes it, which starts the loads of the article, its comments and, for a
 * review, its reader figures. Tests then wait until these have settled, whether well or badly, and
 * read both the state and the requests the site received. Links meant for the browser end in a
 * recording launcher. The last test checks the width limits of the layout, which needs no site.
 */
#include "content_fixtures.h"
#include "news/article/article_screen_state.h"
#include "platform/url_launcher.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/recording_url_launcher.h"
#include "widgets/app_navigator.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;

// The title is a marker: seeing it on the state means that the opener's record is shown, since a
// fetched article brings its own.
Article opener(qint64 id, const QString &postType = QStringLiteral("post")) {
    Article article;
    article.id = id;
    article.postType = postType;
    article.title = QStringLiteral("Titre de la liste");
    return article;
}

class ArticleScreenStateTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        UrlLauncher::setInstance(&launcher);
    }
    void TearDown() override {
        // The launcher is a member of this fixture and was installed by address, so it is taken
        // out before the fixture goes and leaves that address dangling.
        UrlLauncher::setInstance(nullptr);
        SiteTest::TearDown();
    }

    /// A state as the page makes it: the opener's record, then complete.
    std::unique_ptr<ArticleScreenState> open(const Article &article) {
        auto state = std::make_unique<ArticleScreenState>();
        state->setArticle(QVariant::fromValue(article));
        // QML would call this once the properties are set. No engine makes the state here, so it
        // is called by hand, after the article.
        state->componentComplete();
        return state;
    }
    // Failed counts as settled too, so a test has to check each status it cares about. The
    // comments are tested for null before their status is read.
    static bool settled(const ArticleScreenState &state) {
        return !state.loading() && state.comments() && state.comments()->status() != LoadState::Loading &&
               state.extrasStatus() != LoadState::Loading;
    }
    // A timeout here returns from this helper alone; the test goes on, with the failure recorded.
    void waitSettled(const ArticleScreenState &state) {
        ASSERT_TRUE(waitUntil([&] { return settled(state); }));
    }

    RecordingUrlLauncher launcher;
};

TEST_F(ArticleScreenStateTest, TheThreeRequestsLeaveBeforeAnyReply) {
    const QString article = kWp + "/review/201";
    const QString comments = kWp + "/comments";
    const QString extras = kMobile + "/review/201/extras";
    // One hold shared by the three replies: none of them leaves before release(), so the order in
    // which requests arrive cannot depend on an answer.
    auto replies = std::make_shared<SiteHold>();
    site->script("GET", article,
                 SiteReply::json(QJsonObject{{"id", 201}, {"type", "review"}}).heldBy(replies));
    site->script("GET", comments, SiteReply::json(QJsonArray()).heldBy(replies));
    site->script("GET", extras, SiteReply::json(QJsonObject{{"reader_reviews_count", 2}}).heldBy(replies));

    auto state = open(opener(201, QStringLiteral("review")));
    // Loads chained one after another would wait here for a held reply, and the wait would run
    // out.
    ASSERT_TRUE(waitUntil([&] {
        return site->requestsTo(article).size() == 1 && site->requestsTo(comments).size() == 1 &&
               site->requestsTo(extras).size() == 1;
    }));
    // All three asked while none has answered.
    EXPECT_TRUE(state->loading());
    EXPECT_EQ(state->comments()->status(), LoadState::Loading);
    EXPECT_EQ(state->extrasStatus(), LoadState::Loading);
    EXPECT_EQ(site->requestsTo(comments).first().queryValue("post"), "201");

    replies->release();
    waitSettled(*state);
    EXPECT_EQ(state->extrasStatus(), LoadState::Ready);
    EXPECT_EQ(state->reviewExtras().value("reader_reviews_count").toInt(), 2);
}

TEST_F(ArticleScreenStateTest, ThePageShowsTheFetchedArticleAndAsksExtrasOnlyForAReview) {
    // Opened as a post, so there are no reader figures to fetch: the extras end up Ready and empty
    // without a request.
    auto post = open(opener(101));
    waitSettled(*post);
    EXPECT_EQ(post->title(), "Hollow Knight : Silksong a enfin une date de sortie");
    EXPECT_FALSE(post->isReview());
    EXPECT_TRUE(post->heroShown());
    EXPECT_EQ(post->categoryLabel(), "ACTUALITÉS");
    EXPECT_EQ(post->bylineName(), "Rédaction Zentrovia");
    EXPECT_EQ(post->extrasStatus(), LoadState::Ready);
    EXPECT_TRUE(post->reviewExtras().isEmpty());
    EXPECT_EQ(post->comments()->count(), 3); // the spam is not approved
    EXPECT_TRUE(site->requestsTo(kMobile + "/review/101/extras").isEmpty());
    EXPECT_GT(post->blocks()->rowCount(), 0);

    auto review = open(opener(201, QStringLiteral("review")));
    waitSettled(*review);
    EXPECT_TRUE(review->isReview());
    EXPECT_FALSE(review->heroShown()); // a review opens on its own header
    EXPECT_EQ(site->requestsTo(kMobile + "/review/201/extras").size(), 1);
    EXPECT_EQ(review->reviewExtras().value("game_term_id").toInt(), 56);
    EXPECT_TRUE(review->review().hasRating);
    // 8.5 is above the 8 from which the badge says "Recommandé".
    EXPECT_DOUBLE_EQ(review->review().rating, 8.5);
    EXPECT_EQ(review->review().badgeText, "Recommandé");
    // The long review body's two watch and short links, after its player.
    EXPECT_FALSE(review->videoIds().isEmpty());
}

TEST_F(ArticleScreenStateTest, AFailedFetchShowsTheOpenersRecordAReviewStillAsAReview) {
    site->script("GET", kWp + "/review/201", SiteReply::wpError(500, "boom", "Erreur interne."));
    // With the fetch failing, whatever the page shows must come from this record, so it carries a
    // rating and an excerpt of its own.
    Article record = opener(201, QStringLiteral("review"));
    // Lies from 6 up to but not including 8, hence the "À considérer" below.
    record.reviewRating = 6.5;
    record.excerpt = QStringLiteral("  Le résumé de la liste.  ");
    auto state = open(record);
    waitSettled(*state);
    EXPECT_EQ(state->title(), "Titre de la liste");
    EXPECT_TRUE(state->isReview());
    EXPECT_EQ(state->excerpt(), "Le résumé de la liste.");
    EXPECT_EQ(state->review().badgeText, "À considérer");
    // The record has no verdict, so the conclusion falls back to its excerpt, trimmed.
    EXPECT_EQ(state->review().conclusionText, "Le résumé de la liste.");
    // The extras of the review still come.
    EXPECT_EQ(state->extrasStatus(), LoadState::Ready);
    // The review route was the one asked, once; no post route for a review.
    EXPECT_EQ(site->requestsTo(kWp + "/review/201").size(), 1);
    // An error on the review route must not set off a try of the post route; the fallback goes the
    // other way only, from post to review.
    EXPECT_TRUE(site->requestsTo(kWp + "/posts/201").isEmpty());
}

TEST_F(ArticleScreenStateTest, PlainContentStaysTextAndABlankAuthorIsTheNewsroom) {
    // Both routes refuse, since a post refused on the first is tried on the second; a success on
    // either would replace the record whose content is under test.
    site->script("GET", kWp + "/posts/4242", SiteReply::wpError(404, "rest_post_invalid_id", "Non."));
    site->script("GET", kWp + "/review/4242", SiteReply::wpError(404, "rest_post_invalid_id", "Non."));
    Article record = opener(4242);
    // The markup must reach the block letter for letter: one text block with the tags still in it,
    // and no image made from the img tag.
    record.content = QStringLiteral("Écrivez <b>gras</b> & <img src=x> pour du gras.");
    record.authorName = QStringLiteral("   ");
    record.date = QStringLiteral("2024-03-05T14:00:00");
    auto state = open(record);
    waitSettled(*state);
    // Fatal when it fails, because the next lines take the first block.
    ASSERT_EQ(state->blocks()->rowCount(), 1);
    EXPECT_EQ(state->blocks()->blocks().first().text, record.content);
    EXPECT_FALSE(state->blocks()->blocks().first().isImage());
    EXPECT_EQ(state->bylineName(), "Rédaction");
    // The fallback name belongs to the byline alone; the author's name itself stays empty.
    EXPECT_EQ(state->authorName(), QString());
    EXPECT_EQ(state->dateLabel(), "5 mars 2024");
    EXPECT_FALSE(state->heroShown());
}

TEST_F(ArticleScreenStateTest, APostTheSiteRefusesIsAskedOnceOnTheReviewRoute) {
    // A game page's related review arrives as a post.
    auto state = open(opener(201));
    waitSettled(*state);
    // The post route is tried first and its refusal leads to the review route, one request each.
    // Only then is the article known to be a review, so the extras are asked after it.
    EXPECT_EQ(site->requestsTo(kWp + "/posts/201").size(), 1);
    EXPECT_EQ(site->requestsTo(kWp + "/review/201").size(), 1);
    EXPECT_TRUE(state->isReview());
    EXPECT_EQ(state->title(), "Test – Elden Ring Nightreign");
    // Shown as a review, with its reader figures.
    EXPECT_EQ(site->requestsTo(kMobile + "/review/201/extras").size(), 1);
    EXPECT_EQ(state->extrasStatus(), LoadState::Ready);

    // Neither route knows it: the opener's record, after one try of each.
    site->clearRequests();
    auto unknown = open(opener(999));
    waitSettled(*unknown);
    EXPECT_EQ(unknown->title(), "Titre de la liste");
    EXPECT_FALSE(unknown->isReview());
    EXPECT_EQ(site->requestsTo(kWp + "/posts/999").size(), 1);
    EXPECT_EQ(site->requestsTo(kWp + "/review/999").size(), 1);
}

TEST_F(ArticleScreenStateTest, ATransportFailureIsNotRetriedOnTheReviewRoute) {
    // A site that drops every connection: the client sees transport failures, no site replies.
    QTcpServer dropping;
    // No port is given, so the system picks a free one, which is handed to the client below.
    ASSERT_TRUE(dropping.listen(QHostAddress::LocalHost));
    QStringList paths;
    QObject::connect(&dropping, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket *socket = dropping.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&paths, socket] {
                // A request can arrive in pieces; nothing is read before its first line is whole.
                // From "GET /x HTTP/1.1" the section taken is the middle one, the path.
                if (!socket->canReadLine())
                    return;
                paths.append(QString::fromLatin1(socket->readLine()).section(QLatin1Char(' '), 1, 1));
                socket->abort();
                // Deleted later and not at once, because this runs inside one of the socket's own
                // signals.
                socket->deleteLater();
            });
        }
    });
    WpApiServiceTesting::setSettings(QStringLiteral("http://127.0.0.1:%1").arg(dropping.serverPort()));
    auto state = open(opener(101));
    waitSettled(*state);
    EXPECT_EQ(state->title(), "Titre de la liste");
    EXPECT_EQ(state->comments()->status(), LoadState::Failed);
    // Leaves time for a request that should not come; checking at once could miss a late one.
    spinFor(200);
    // The article and its comments (the network layer may send each again once); no review route.
    EXPECT_FALSE(paths.filter("/posts/101").isEmpty());
    EXPECT_TRUE(paths.filter("/review/").isEmpty()) << paths.join(' ').toStdString();
}

TEST_F(ArticleScreenStateTest, CommentsClosedToGuestsAskToSignInThenLoadAgain) {
    // Done before the state is opened, so its first comments load runs into the refusal.
    closeRestToGuests(*site);
    auto state = open(opener(101));
    waitSettled(*state);
    ASSERT_EQ(state->comments()->status(), LoadState::Failed);
    EXPECT_EQ(state->comments()->error(), "Connectez-vous pour lire ce contenu.");
    EXPECT_TRUE(state->comments()->failure()->signInRequired());

    // Kept to compare with the load that follows. The pointer turns null if the old load is
    // deleted, and the comparison below still holds then.
    QPointer<CommentsLoad> refused = state->comments();
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    // The test asks for no reload: signing in must be enough for the state to start one.
    ASSERT_TRUE(waitUntil([&] { return state->comments()->status() == LoadState::Ready; }));
    EXPECT_NE(state->comments(), refused.data());
    EXPECT_EQ(state->comments()->count(), 3);
}

TEST_F(ArticleScreenStateTest, ReloadsReplaceTheCommentsAndExtrasLoads) {
    auto state = open(opener(201, QStringLiteral("review")));
    waitSettled(*state);
    QPointer<CommentsLoad> first = state->comments();
    QSignalSpy commentsChanged(state.get(), &ArticleScreenState::commentsChanged);
    // The replacement happens within the call: the signal, the new object and its Loading status
    // are checked before any event is processed. Only the deletion of the old load is waited for.
    state->refreshComments();
    EXPECT_EQ(commentsChanged.size(), 1);
    EXPECT_NE(state->comments(), first.data());
    EXPECT_EQ(state->comments()->status(), LoadState::Loading);
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); })); // the old load goes
    ASSERT_TRUE(waitUntil([&] { return state->comments()->status() == LoadState::Ready; }));

    // A reload of the extras sends the slot back to pending; a failure shows as such.
    site->scriptOnce("GET", kMobile + "/review/201/extras", SiteReply::wpError(500, "boom", "Erreur."));
    state->reloadReviewExtras();
    // The extras were Ready, so this shows that the reload resets them at once and does not leave
    // the old status standing until the reply.
    EXPECT_EQ(state->extrasStatus(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return state->extrasStatus() == LoadState::Failed; }));
    EXPECT_EQ(site->requestsTo(kMobile + "/review/201/extras").size(), 2);

    // A post has no extras to reload.
    auto post = open(opener(101));
    waitSettled(*post);
    // For a post this must do nothing: the status stays Ready, and the short wait below gives a
    // stray request the time to show up.
    post->reloadReviewExtras();
    EXPECT_EQ(post->extrasStatus(), LoadState::Ready);
    spinFor(100);
    EXPECT_TRUE(site->requestsTo(kMobile + "/review/101/extras").isEmpty());
}

TEST_F(ArticleScreenStateTest, TheReadersButtonOpensTheGamePageElseAWebReadersPage) {
    auto state = open(opener(201, QStringLiteral("review")));
    waitSettled(*state);

    // The game is found: its page is pushed with the game, and the flow ends when it closes.
    QList<QPointer<NavigationRequest>> pushed;
    // No page stack listens in this test, so the requests are just collected, and the test itself
    // ends the one it gets. Weak pointers are kept, as the test does not own them.
    auto connection = QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested,
                                       [&](NavigationRequest *request) { pushed.append(request); });
    bool done = false;
    // Kept in a variable on purpose: a coroutine lambda reaches its captures through the lambda
    // object, which has to live until the coroutine is done.
    auto flow = [&]() -> QCoro::Task<> {
        co_await state->openReadersGameFlow(56, QStringLiteral("https://zentrovia.local/jeux/56/avis/"));
        done = true;
    };
    auto running = flow();
    ASSERT_TRUE(waitUntil([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(pushed.first()->page(), AppNavigator::page("News", "GameDetailScreen"));
    EXPECT_EQ(pushed.first()->properties().value("game").value<Game>().id, 56);
    // The flow must still be suspended after this pause, since the pushed page is open until
    // finish() is called.
    spinFor(100);
    EXPECT_FALSE(done);
    pushed.first()->finish();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The address passed was a valid one, so an empty list shows that the game page was chosen
    // over it.
    EXPECT_TRUE(launcher.launched.isEmpty());
    QObject::disconnect(connection);

    // The game cannot be fetched: only a web address goes to the browser, trimmed.
    const std::pair<const char *, const char *> addresses[] = {
        {"  https://zentrovia.local/jeux/56/avis/ ", "https://zentrovia.local/jeux/56/avis/"},
        {"http://zentrovia.local/avis", "http://zentrovia.local/avis"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"mailto:redaction@zentrovia.fr", nullptr},
        {"zentrovia://invite/abc", nullptr},
        {"/jeux/56/avis/", nullptr},
        {"", nullptr},
    };
    // Game 999 cannot be found, so each row depends on its address alone. The http and https ones
    // open, without their outer blanks; other schemes, a bare path and an empty text open nothing,
    // marked by a null second value.
    for (const auto &[address, opened] : addresses) {
        // Cleared for each row, or an address opened earlier would count for the next.
        launcher.launched.clear();
        runSync(state->openReadersGameFlow(999, QString::fromUtf8(address)));
        if (opened)
            EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl(QString::fromUtf8(opened))}) << address;
        else
            EXPECT_TRUE(launcher.launched.isEmpty()) << address;
    }
    EXPECT_TRUE(pushed.size() == 1);
}

TEST_F(ArticleScreenStateTest, APageClosedDuringItsLoadsChangesNothingAfterwards) {
    // Both replies are held up for 300 ms, so the state is destroyed while they are still on their
    // way.
    site->script("GET", kWp + "/posts/101", SiteReply::json(QJsonObject{{"id", 101}}).withDelay(300));
    site->script("GET", kMobile + "/games/56", SiteReply::json(QJsonObject{}).withDelay(300));
    auto state = open(opener(101));
    bool done = false;
    auto flow = [&]() -> QCoro::Task<> {
        co_await state->openReadersGameFlow(56, QStringLiteral("https://zentrovia.local/avis"));
        done = true;
    };
    // Runs up to its first wait and returns, which lets the next line destroy the state in the
    // middle of the flow.
    auto running = flow();
    state.reset();
    // The caller must be resumed although the state is gone; a flow left hanging would never set
    // this flag.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Longer than the 300 ms delays, so a late reply has had its chance to do harm. The address
    // was one that could be opened, so a launch would show.
    spinFor(400);
    EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST(ArticleLayout, EachLimitIsExclusive) {
    // Three limits appear, each tested on both sides: past 700 the inner inset grows, past 900 the
    // top inset and the hero do, and past 968 the card stops at 920 and is centred. So 969 gives
    // (969 - 920) / 2 = 24.5 and 1280 gives 180, while 968 still has the fixed 16 and a card of
    // 936.
    const std::tuple<qreal, qreal, qreal, qreal, qreal, qreal> cases[] = {
        // width, card inset, top inset, hero height, hero title, inner inset
        {700, 16, 12, 260, 22, 18},   {701, 16, 12, 260, 22, 32}, {900, 16, 12, 260, 22, 32},
        {901, 16, 28, 340, 28, 32},   {968, 16, 28, 340, 28, 32}, {969, 24.5, 28, 340, 28, 32},
        {1280, 180, 28, 340, 28, 32}, {360, 16, 12, 260, 22, 18},
    };
    for (const auto &[width, cardInset, topInset, heroHeight, heroTitle, innerInset] : cases) {
        const ArticleLayout layout = ArticleLayout::forWidth(width);
        EXPECT_DOUBLE_EQ(layout.cardInset, cardInset) << width;
        EXPECT_DOUBLE_EQ(layout.cardWidth, width - 2 * cardInset) << width;
        EXPECT_DOUBLE_EQ(layout.topInset, topInset) << width;
        EXPECT_DOUBLE_EQ(layout.heroHeight, heroHeight) << width;
        EXPECT_DOUBLE_EQ(layout.heroTitleSize, heroTitle) << width;
        EXPECT_DOUBLE_EQ(layout.innerInset, innerInset) << width;
    }
    EXPECT_DOUBLE_EQ(ArticleLayout::forWidth(1280).cardWidth, 920);
}

} // namespace
