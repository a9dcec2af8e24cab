/*
 * Drives the state objects behind the games list, a game's page and its reader reviews, with no
 * QML involved, against a test site whose replies can be scripted. A test creates a state,
 * completes it, which starts its first load, then waits for the loading to end before reading
 * properties and models. What a state asked is read back from the requests the site recorded, and
 * the screens it opens arrive as navigation requests caught by the fixture. Replies are scripted
 * before the action that asks for them. Where the order of answers matters, a reply is held until
 * the test releases it.
 */
#include "models/game_rules.h"
#include "news/article/article_screen_state.h"
#include "news/games/game_detail_screen_state.h"
#include "news/games/game_reader_reviews_state.h"
#include "news/games/games_screen_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "widgets/app_navigator.h"

#include <QJsonArray>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kMobile;

const QString kGames = kMobile + "/games";

// Serves both to script replies and to look up recorded requests, so it has to be the very path
// the state asks. The sort and the page travel as query values and are not part of it.
QString reviewsPath(qint64 gameId) {
    return kMobile + QStringLiteral("/games/%1/reader-reviews").arg(gameId);
}

/// A page of reader reviews: `count` reviews titled "<prefix> <n>".
QJsonObject reviewsPage(const QString &prefix, int count, const QJsonValue &totalPages) {
    QJsonArray reviews;
    // Numbering restarts at 1 on each call, so two pages built with one prefix carry the same
    // titles. A test that must tell pages apart gives them different prefixes.
    for (int i = 1; i <= count; ++i)
        reviews.append(QJsonObject{{"title", QStringLiteral("%1 %2").arg(prefix).arg(i)}, {"rating", 7}});
    // The total is passed on as given and need not agree with the number of reviews, which lets a
    // test announce zero, a negative total or further pages.
    return QJsonObject{{"reviews", reviews}, {"total_pages", totalPages}};
}

// Collects the screens a state asks to open instead of showing them, and offers helpers that build
// a completed state. Tests rely on the site's ready-made games, such as game 58 with 25 reviews
// over three pages, and script just the replies that must differ.
class GameScreensStateTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // The lambda captures the fixture and the connection has no context object, so Qt would
        // not drop it when the fixture is destroyed. The handle is kept so that TearDown can cut
        // it.
        pushes = QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested,
                                  [this](NavigationRequest *request) { pushed.append(request); });
    }
    void TearDown() override {
        // Cut before the loop below, so that a push made while a request finishes cannot append to
        // the list being walked.
        QObject::disconnect(pushes);
        // No screen exists here to answer a request, so the fixture finishes those still alive. A
        // request already destroyed has turned its QPointer null and is passed over.
        for (const QPointer<NavigationRequest> &request : pushed) {
            if (request)
                request->finish();
        }
        SiteTest::TearDown();
    }

    // Does what the QML engine does for a declared object: componentComplete() comes after
    // creation and property setting. Ownership passes in and back out, so a state can be built and
    // completed in one expression.
    template <typename State> std::unique_ptr<State> complete(std::unique_ptr<State> state) {
        state->componentComplete();
        return state;
    }
    // Hands over a record with just an id and a name, the way an opener would, before completion
    // starts the load. The other fields of the game keep their defaults.
    std::unique_ptr<GameDetailScreenState> openGame(qint64 id, const QString &name = {}) {
        auto state = std::make_unique<GameDetailScreenState>();
        Game game;
        game.id = id;
        game.name = name;
        state->setGame(QVariant::fromValue(game));
        state->componentComplete();
        return state;
    }
    std::unique_ptr<GameReaderReviewsState> openReviews(qint64 id) {
        auto state = std::make_unique<GameReaderReviewsState>();
        // The id goes in as a double, the number type of QML, which holds whole numbers exactly up
        // to 2^53. The name set next is the same whatever the id.
        state->setGameId(double(id));
        state->setGameName(QStringLiteral("Hades II"));
        state->componentComplete();
        return state;
    }
    /// The pages asked of a game's reviews, as "sort:page".
    QStringList asked(qint64 gameId) const {
        // Order and repeats are kept, so comparing this list checks the sequence of loads too: a
        // first page that failed and was retried reads "recent:1", "recent:1".
        QStringList pages;
        for (const SiteRequest &request : site->requestsTo(reviewsPath(gameId)))
            pages.append(request.queryValue("sort") + ":" + request.queryValue("page"));
        return pages;
    }
    // Reads the titles through the model's role, as a delegate would, so any substitute for a
    // missing title is included.
    static QStringList titles(const GameReaderReviewsState &state) {
        QStringList list;
        for (int row = 0; row < state.reviews()->rowCount(); ++row)
            list.append(state.reviews()->index(row).data(ReaderReviewListModel::TitleRole).toString());
        return list;
    }

    // The fixture does not own these requests; QPointer lets it notice one that was deleted
    // elsewhere.
    QList<QPointer<NavigationRequest>> pushed;
    QMetaObject::Connection pushes;
};

// ---- games list --------------------------------------------------------------------------------

TEST_F(GameScreensStateTest, TheListShowsTheSitesGamesInItsOrderAndACardOpensItsGame) {
    auto state = complete(std::make_unique<GamesScreenState>());
    // Read before the event loop has run again, so this also checks that completion itself starts
    // the load.
    EXPECT_EQ(state->status(), LoadState::Loading);
    // Any way out of Loading ends the wait, so a failed load is reported at once by the next line
    // rather than as a timeout.
    ASSERT_TRUE(waitUntil([&] { return state->status() != LoadState::Loading; }));
    ASSERT_EQ(state->status(), LoadState::Ready);
    GamesListModel *games = state->games();
    ASSERT_EQ(games->rowCount(), 6);
    QStringList names;
    for (int row = 0; row < games->rowCount(); ++row)
        names.append(games->index(row).data(GamesListModel::NameRole).toString());
    EXPECT_EQ(names, QStringList({"Hollow Knight: Silksong", "Elden Ring Nightreign", "Le Projet sans date",
                                  "Hades II", "Tetris Forever", "Balatro"}));
    const QModelIndex hades = games->index(3);
    // The list writes this label with no space before the colon, unlike the game page's release
    // line.
    EXPECT_EQ(hades.data(GamesListModel::ReleaseLineRole).toString(), "Sortie: 25 septembre 2025");
    EXPECT_EQ(hades.data(GamesListModel::GenresRole).toStringList(),
              QStringList({"Rogue-lite", "Action", "Mythologie"})); // the first three of five
    EXPECT_EQ(hades.data(GamesListModel::ArticleCountRole).toString(), "2 article(s)");
    // A missing date or picture gives an empty string, while a missing article count is still
    // written out, as zero.
    EXPECT_EQ(games->index(5).data(GamesListModel::ReleaseLineRole).toString(), "");
    EXPECT_EQ(games->index(2).data(GamesListModel::ArticleCountRole).toString(), "0 article(s)");
    EXPECT_EQ(games->index(2).data(GamesListModel::ImageUrlRole).toString(), "");

    // The argument is a row, not a game id: row 3 is the fourth name above. The push is already
    // recorded when the call returns.
    state->openGame(3);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0]->page(), AppNavigator::page("News", "GameDetailScreen"));
    EXPECT_EQ(pushed[0]->properties().value("game").value<Game>().name, "Hades II");
    // Six rows run from 0 to 5, so row 6 is one past the end and must open nothing.
    state->openGame(6);
    EXPECT_EQ(pushed.size(), 1);
}

TEST_F(GameScreensStateTest, AFailedOrEmptyListSaysSo) {
    // Both bodies are valid JSON of the wrong shape: an object where the list of games belongs,
    // then an array where the outer object belongs. The failure therefore comes from checking the
    // shape, and the second line of the text tells the two apart.
    const std::pair<SiteReply, QString> cases[] = {
        {SiteReply::rawJson(R"({"games": {}})"), "Impossible de charger les jeux.\nListe des jeux invalide."},
        {SiteReply::rawJson(R"([])"), "Impossible de charger les jeux.\nFormat jeux invalide."},
    };
    for (const auto &[reply, text] : cases) {
        site->scriptOnce("GET", kGames, reply);
        auto state = complete(std::make_unique<GamesScreenState>());
        ASSERT_TRUE(waitUntil([&] { return state->status() != LoadState::Loading; }));
        EXPECT_EQ(state->status(), LoadState::Failed);
        EXPECT_EQ(state->failureText(), text);
        EXPECT_EQ(state->games()->rowCount(), 0);
    }
    // A well-formed list with no games is a success with its own status, not a failure.
    site->scriptOnce("GET", kGames, SiteReply::json(QJsonObject{{"games", QJsonArray()}}));
    auto empty = complete(std::make_unique<GamesScreenState>());
    ASSERT_TRUE(waitUntil([&] { return empty->status() != LoadState::Loading; }));
    EXPECT_EQ(empty->status(), LoadState::Empty);
}

TEST_F(GameScreensStateTest, ListsClosedToGuestsAskToSignInThenLoad) {
    // Must come before the states are opened, because their first loads start on completion and
    // have to be refused.
    closeRestToGuests(*site);
    auto games = complete(std::make_unique<GamesScreenState>());
    auto reviews = openReviews(58);
    ASSERT_TRUE(waitUntil([&] { return games->status() != LoadState::Loading && !reviews->loading(); }));
    EXPECT_EQ(games->status(), LoadState::Failed);
    EXPECT_EQ(games->failureText(), "Impossible de charger les jeux.\nConnectez-vous pour lire ce contenu.");
    EXPECT_TRUE(games->failure()->signInRequired());
    EXPECT_TRUE(reviews->failed());
    EXPECT_TRUE(reviews->pageFailure()->signInRequired());

    // Nothing below calls a refresh or a retry: signing in has to be enough for both states to
    // load again.
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    // Waits for content, not for the end of loading, since right after the sign-in a state may not
    // have started its new load and would still look idle.
    ASSERT_TRUE(waitUntil([&] { return games->status() == LoadState::Ready && reviews->count() > 0; }));
    EXPECT_FALSE(games->failure()->failed());
    EXPECT_FALSE(reviews->failed());
    EXPECT_FALSE(reviews->pageFailure()->failed());
}

TEST_F(GameScreensStateTest, ARefreshReplacesThePendingLoadAndItsLateReplyIsSetAside) {
    // The first load answers late with one game; the refresh answers at once with the whole list.
    auto firstLoad = std::make_shared<SiteHold>();
    // Serves one request, so the first load takes it and the refresh gets the site's usual list of
    // six.
    site->scriptOnce(
        "GET", kGames,
        SiteReply::json(QJsonObject{{"games", QJsonArray{QJsonObject{{"id", 1}, {"name", "Ancien"}}}}})
            .heldBy(firstLoad));
    auto state = complete(std::make_unique<GamesScreenState>());
    // The first request must have reached the site before the refresh starts; otherwise the
    // refresh could take the held reply and the test would wait on the wrong load.
    ASSERT_TRUE(waitUntil([&] { return site->requestsTo(kGames).size() == 1; }));
    runSync(state->refreshFlow());
    EXPECT_EQ(state->status(), LoadState::Ready);
    EXPECT_EQ(state->games()->rowCount(), 6);
    firstLoad->release();
    spinFor(900); // the first reply has come and changed nothing
    // Had the late reply been applied, the single game it carries would have brought the count
    // from 6 down to 1.
    EXPECT_EQ(state->games()->rowCount(), 6);

    // A refresh shows the spinner until its reply, then the reloaded list.
    site->scriptOnce("GET", kGames, SiteReply::json(QJsonObject{{"games", QJsonArray()}}).withDelay(300));
    // The 300 ms delay on the reply leaves time to see the spinner's status, which must be set
    // before refresh() returns.
    state->refresh();
    EXPECT_EQ(state->status(), LoadState::Loading);
    ASSERT_TRUE(waitUntil([&] { return state->status() != LoadState::Loading; }));
    EXPECT_EQ(state->status(), LoadState::Empty);
}

// ---- game page ---------------------------------------------------------------------------------

TEST_F(GameScreensStateTest, TheGamePageShowsTheReloadedRecordNotTheOpenersOne) {
    // The opener's name differs from the site's "Hades II", so the name on the page tells which
    // record it came from.
    auto state = openGame(58, QStringLiteral("Nom de la liste"));
    EXPECT_EQ(state->status(), LoadState::Loading);
    EXPECT_EQ(state->name(), ""); // nothing of the opener's record meanwhile
    ASSERT_TRUE(waitUntil([&] { return state->status() != LoadState::Loading; }));
    ASSERT_EQ(state->status(), LoadState::Ready);
    // Opening the page costs exactly one request for the record.
    EXPECT_EQ(site->requestsTo(kMobile + "/games/58").size(), 1);
    EXPECT_EQ(state->name(), "Hades II");
    EXPECT_EQ(state->releaseLine(), "Sortie : 25 septembre 2025");
    EXPECT_TRUE(state->hasPegi());
    EXPECT_EQ(state->pegiLabel(), "PEGI 12");
    EXPECT_EQ(state->metaRows().size(), 4);
    EXPECT_EQ(state->readerSummary(), "Moyenne 7.0/10 sur 25 avis");
    EXPECT_TRUE(state->showsAllReviews());
    // The page carries three of the 25 reviews; the full list is left to the reviews screen opened
    // below.
    EXPECT_EQ(state->latestReviews().size(), 3);
    EXPECT_EQ(state->media().size(), 5);
    const QVariantList related = state->related();
    ASSERT_EQ(related.size(), 2);
    // Rendered titles and excerpts come as text.
    EXPECT_EQ(related[0].toMap().value("title").toString(),
              "Hollow Knight : Silksong a enfin une date de sortie");
    EXPECT_EQ(related[0].toMap().value("excerpt").toString(),
              "Team Cherry lève le voile sur l’attente la plus longue du jeu indé.");

    state->openAllReviews();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0]->page(), AppNavigator::page("News", "GameReaderReviewsScreen"));
    EXPECT_EQ(pushed[0]->properties().value("gameId").toDouble(), 58);
    // The name passed on is the reloaded one, not the "Nom de la liste" the page was opened with.
    EXPECT_EQ(pushed[0]->properties().value("gameName").toString(), "Hades II");
}

TEST_F(GameScreensStateTest, AFailedReloadShowsItsErrorAndNothingOfTheOpener) {
    // The site has no game 999, so its own message makes up the second line of the failure text.
    auto missing = openGame(999, QStringLiteral("Nom de la liste"));
    ASSERT_TRUE(waitUntil([&] { return missing->status() != LoadState::Loading; }));
    EXPECT_EQ(missing->status(), LoadState::Failed);
    EXPECT_EQ(missing->failureText(), "Impossible de charger ce jeu.\nJeu introuvable.");
    EXPECT_EQ(missing->name(), "");

    // An array stands where the game's object belongs, so the reply arrives well but its content
    // is refused.
    site->scriptOnce("GET", kMobile + "/games/58", SiteReply::rawJson(R"({"game": []})"));
    auto invalid = openGame(58);
    ASSERT_TRUE(waitUntil([&] { return invalid->status() != LoadState::Loading; }));
    EXPECT_EQ(invalid->failureText(), "Impossible de charger ce jeu.\nDonnées du jeu invalides.");
    // Leaves time for a second request to show up before the count is read.
    spinFor(200);
    EXPECT_EQ(site->requestsTo(kMobile + "/games/58").size(), 1); // no retry
}

TEST_F(GameScreensStateTest, TheBadgeRowsAndReviewsFollowTheRecord) {
    // PEGI: label only, picture only; a bare game has no badge, no facts, no reviews.
    auto tetris = openGame(59);
    auto balatro = openGame(60);
    auto bare = openGame(57);
    // The three pages load side by side, so the checks wait until the last of them is ready.
    ASSERT_TRUE(waitUntil([&] {
        return tetris->status() == LoadState::Ready && balatro->status() == LoadState::Ready &&
               bare->status() == LoadState::Ready;
    }));
    EXPECT_TRUE(tetris->hasPegi());
    EXPECT_EQ(tetris->pegiLabel(), "PEGI 3");
    EXPECT_EQ(tetris->pegiImage(), "");
    EXPECT_TRUE(balatro->hasPegi());
    EXPECT_EQ(balatro->pegiLabel(), "");
    // Compares just the end of the address, which leaves the site's base address out of the test.
    EXPECT_TRUE(balatro->pegiImage().endsWith("/pegi/pegi-12-120x120.png"));
    EXPECT_FALSE(bare->hasPegi());
    EXPECT_TRUE(bare->metaRows().isEmpty());
    EXPECT_EQ(bare->description(), "");
    EXPECT_EQ(bare->readerSummary(), "Aucun avis lecteur pour le moment.");
    EXPECT_FALSE(bare->showsAllReviews());
    EXPECT_TRUE(bare->media().isEmpty());
    EXPECT_TRUE(bare->related().isEmpty());

    // No reviews counted, yet latest reviews carried: they are listed, without the button.
    QJsonObject game{
        {"id", 61},
        {"name", "Sans compte"},
        {"reader_reviews_count", 0},
        {"pegi_label", "  "},
        {"pegi_image", " "},
        {"latest_user_reviews",
         QJsonArray{QJsonObject{{"title", ""}, {"rating", 0}, {"excerpt", "  Bien.  "}},
                    QJsonObject{{"title", "Noté"}, {"rating", "9"}, {"author", " Hugo "}},
                    QJsonObject{{"title", "Sans texte"}, {"rating", 6.5}, {"content", "Corps"}}}}};
    site->scriptOnce("GET", kMobile + "/games/61", SiteReply::json(QJsonObject{{"game", game}}));
    auto counted = openGame(61);
    ASSERT_TRUE(waitUntil([&] { return counted->status() == LoadState::Ready; }));
    // Both PEGI fields hold nothing but spaces, which counts as having neither a label nor a
    // picture.
    EXPECT_FALSE(counted->hasPegi());
    // The button follows the announced count of 0, not the three reviews the record carries.
    EXPECT_FALSE(counted->showsAllReviews());
    const QVariantList latest = counted->latestReviews();
    ASSERT_EQ(latest.size(), 3);
    // A review with no title gets this general one. Its rating of 0 is treated as no rating and
    // leaves the rating text empty, rather than showing 0.0/10.
    EXPECT_EQ(latest[0].toMap().value("title").toString(), "Avis membre");
    EXPECT_EQ(latest[0].toMap().value("ratingText").toString(), "");
    EXPECT_EQ(latest[0].toMap().value("excerpt").toString(), "Bien.");
    EXPECT_EQ(latest[1].toMap().value("ratingText").toString(), ""); // a rating that is not a number
    EXPECT_EQ(latest[1].toMap().value("author").toString(), "Hugo");
    EXPECT_EQ(latest[2].toMap().value("ratingText").toString(), "6.5/10");
    EXPECT_EQ(latest[2].toMap().value("excerpt").toString(), ""); // the game page reads no content
}

TEST_F(GameScreensStateTest, AReviewAmongTheRelatedArticlesOpensAsAReview) {
    auto state = openGame(58);
    ASSERT_TRUE(waitUntil([&] { return state->status() == LoadState::Ready; }));
    // The second of the two related articles, again chosen by row.
    state->openRelated(1);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0]->page(), AppNavigator::page("News", "ArticleScreen"));
    const Article article = pushed[0]->properties().value("article").value<Article>();
    EXPECT_EQ(article.id, 201);
    EXPECT_EQ(article.postType, "post");
    EXPECT_EQ(article.title, "Test – Elden Ring Nightreign");
    // The pushed article has the card's excerpt as its content and no HTML. Its type is the plain
    // "post", so nothing in these fields marks it as a review; the article page has to establish
    // that itself.
    EXPECT_EQ(article.content, article.excerpt);
    EXPECT_EQ(article.contentHtml, "");

    // The article page it pushes finds the review on the review route and lays it out as one.
    ArticleScreenState page;
    page.setArticle(pushed[0]->properties().value("article"));
    page.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    EXPECT_TRUE(page.isReview());
    EXPECT_EQ(page.title(), "Test – Elden Ring Nightreign");
    // With two related articles, row 2 is past the end and pushes nothing.
    state->openRelated(2);
    EXPECT_EQ(pushed.size(), 1);
}

// ---- reader reviews ----------------------------------------------------------------------------

TEST_F(GameScreensStateTest, PagesAreAskedInTurnNearTheEndAndNothingAfterTheLast) {
    auto state = openReviews(58);
    EXPECT_TRUE(state->loading());
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    // Pages hold ten reviews, so the site's 25 make three pages of 10, 10 and 5.
    EXPECT_EQ(state->count(), 10);
    EXPECT_EQ(state->totalPages(), 3);
    EXPECT_TRUE(state->hasMore());
    EXPECT_EQ(state->title(), "Avis lecteurs · Hades II");

    // Far from the end: nothing; within 180 px: the next page.
    state->scrolled(100, 1000);
    // 1000 - 819 leaves 181 px, one too many. The 820 below leaves exactly 180 and does ask, so
    // the limit itself is included.
    state->scrolled(819, 1000);
    spinFor(100);
    EXPECT_EQ(asked(58), QStringList({"recent:1"}));
    state->scrolled(820, 1000);
    state->scrolled(900, 1000); // a load is on its way: nothing more
    // This wait works because scrolled() has already set the loading flag when it returns; a flag
    // set later would let the wait pass at once.
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_EQ(asked(58), QStringList({"recent:1", "recent:2"}));
    state->scrolled(1000, 1000);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_EQ(state->count(), 25);
    EXPECT_FALSE(state->hasMore());
    // Both triggers are tried once the last page is in: a scroll to the very end, and a layout
    // whose content is far shorter than its view.
    state->scrolled(1000, 1000);
    state->laidOut(100, 1000);
    spinFor(100);
    EXPECT_EQ(asked(58), QStringList({"recent:1", "recent:2", "recent:3"}));
    const QStringList shown = titles(*state);
    EXPECT_EQ(shown.first(), "Avis n° 1 sur Hades II");
    EXPECT_EQ(shown[3], "Avis membre");
    // Compares just the year that ends the byline, not the name or the way the rest of the date is
    // written.
    EXPECT_EQ(state->reviews()->index(5).data(ReaderReviewListModel::BylineRole).toString().right(4), "2026");
}

TEST_F(GameScreensStateTest, APageCountOfZeroOrBelowIsOnePage) {
    // Three reviews arrive with a total of 0, then of -1. Either total is raised to 1, so the page
    // just received is also the last.
    for (const int total : {0, -1}) {
        site->scriptOnce("GET", reviewsPath(58), SiteReply::json(reviewsPage("Avis", 3, total)));
        auto state = openReviews(58);
        ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
        EXPECT_EQ(state->totalPages(), 1) << total;
        EXPECT_FALSE(state->hasMore()) << total;
        state->scrolled(0, 0);
        spinFor(50);
        site->clearRequests();
    }
    // An empty first page of one: the empty list, nothing asked again.
    site->scriptOnce("GET", reviewsPath(58), SiteReply::json(reviewsPage("Avis", 0, 1)));
    auto empty = openReviews(58);
    ASSERT_TRUE(waitUntil([&] { return !empty->loading(); }));
    // An empty page is a successful answer: no failure to retry and no next page, which a caller
    // can tell apart from an error.
    EXPECT_EQ(empty->count(), 0);
    EXPECT_FALSE(empty->failed());
    EXPECT_FALSE(empty->hasMore());
}

TEST_F(GameScreensStateTest, TheSameOrderAsksNothingAndAnotherDuringALatePageEndsWithItsFirstPage) {
    auto state = openReviews(58);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    // A new state starts on "recent", so choosing it again must finish without a request and leave
    // the list alone.
    runSync(state->changeSortFlow(QStringLiteral("recent")));
    EXPECT_EQ(asked(58), QStringList({"recent:1"}));

    // Page 2 of "recent" answers late; "rating" is chosen meanwhile.
    auto latePage = std::make_shared<SiteHold>();
    // Held for page 2 of the old order. Its titles start with "Tard", which makes any leak into
    // the new list easy to spot.
    site->scriptOnce("GET", reviewsPath(58), SiteReply::json(reviewsPage("Tard", 10, 3)).heldBy(latePage));
    state->loadMore();
    // The page 2 request has to take the held reply before the order changes, or page 1 of
    // "rating" would get it instead.
    ASSERT_TRUE(waitUntil([&] { return asked(58).size() == 2; }));
    state->changeSort(QStringLiteral("rating"));
    EXPECT_EQ(state->count(), 0); // emptied at once, its page 1 asked at once
    EXPECT_TRUE(state->loading());
    ASSERT_TRUE(waitUntil([&] { return asked(58).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    // Released after the new order has settled, so the old page is the last answer to arrive and
    // nothing later could cover up its effect.
    latePage->release();
    spinFor(800); // the late page has come and been set aside
    EXPECT_EQ(asked(58), QStringList({"recent:1", "recent:2", "rating:1"}));
    EXPECT_EQ(state->count(), 10);
    EXPECT_FALSE(titles(*state).join(",").contains("Tard"));
    // Counted from page 1 of "rating" alone. Had the late page been counted too, this would read 3
    // and a page would be skipped.
    EXPECT_EQ(state->nextPage(), 2);
    EXPECT_EQ(state->sort(), "rating");
    // The best rated first.
    EXPECT_EQ(state->reviews()->index(0).data(ReaderReviewListModel::RatingTextRole).toString(), "10.0/10");
}

TEST_F(GameScreensStateTest, AFailedPageIsShownAndRetried) {
    // Nothing listed yet: the failure shows, and the retry asks page 1 again.
    site->scriptOnce("GET", reviewsPath(58), SiteReply::wpError(503, "down", "Site en maintenance."));
    auto state = openReviews(58);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_TRUE(state->failed());
    EXPECT_TRUE(state->failureText().contains("Site en maintenance.")) << state->failureText().toStdString();
    EXPECT_EQ(state->count(), 0);
    // A failure does not move the page number on, so the retry asks the page that failed.
    EXPECT_EQ(state->nextPage(), 1);
    // No content in a view of 1000 would normally call for the next page; the failure is what
    // holds it back.
    state->laidOut(0, 1000); // a failure waits for the member
    spinFor(100);
    EXPECT_EQ(asked(58).size(), 1);
    runSync(state->loadMoreFlow());
    EXPECT_FALSE(state->failed());
    EXPECT_EQ(state->count(), 10);

    // Reviews listed: they stay, and a scroll near the end asks the failed page again.
    site->scriptOnce("GET", reviewsPath(58), SiteReply::wpError(500, "boom", "Erreur interne."));
    runSync(state->loadMoreFlow());
    EXPECT_TRUE(state->failed());
    EXPECT_EQ(state->count(), 10);
    EXPECT_EQ(state->nextPage(), 2);
    EXPECT_TRUE(state->hasMore());
    // A scroll is an action of the member and so retries after a failure, unlike the layout report
    // above, which could otherwise repeat a failing request by itself.
    state->scrolled(1000, 1000);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_FALSE(state->failed());
    EXPECT_EQ(state->count(), 20);
    EXPECT_EQ(asked(58), QStringList({"recent:1", "recent:1", "recent:2", "recent:2"}));
}

TEST_F(GameScreensStateTest, AShortFirstPageIsFollowedByTheNext) {
    site->scriptOnce("GET", reviewsPath(58), SiteReply::json(reviewsPage("Court", 2, 2)));
    site->scriptOnce("GET", reviewsPath(58), SiteReply::json(reviewsPage("Suite", 2, 2)));
    auto state = openReviews(58);
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_EQ(state->count(), 2);
    // The arguments are the content height and the view height: 300 in 720 leaves nothing to
    // scroll, so no scroll could ever ask for page 2. The layout report has to do it.
    state->laidOut(300, 720); // two cards do not fill the view
    ASSERT_TRUE(waitUntil([&] { return !state->loading() && state->count() > 2; }));
    EXPECT_EQ(asked(58), QStringList({"recent:1", "recent:2"}));
    // The content is still too short, but two pages of two have been read, so the page total ends
    // the filling.
    state->laidOut(300, 720); // no page left
    spinFor(100);
    EXPECT_EQ(asked(58).size(), 2);
}

TEST_F(GameScreensStateTest, ALoadEndingAfterThePageClosedChangesNothing) {
    // One hold is shared by the three replies, so a single release lets them all go.
    auto replies = std::make_shared<SiteHold>();
    site->script("GET", reviewsPath(58), SiteReply::json(reviewsPage("Tard", 10, 3)).heldBy(replies));
    site->script("GET", kMobile + "/games/58",
                 SiteReply::json(QJsonObject{{"game", QJsonObject{{"id", 58}}}}).heldBy(replies));
    site->script("GET", kGames, SiteReply::json(QJsonObject{{"games", QJsonArray()}}).heldBy(replies));
    {
        auto reviews = openReviews(58);
        auto game = openGame(58);
        auto games = complete(std::make_unique<GamesScreenState>());
        // Each of the three states must have its request out before the block ends and destroys
        // it; otherwise there would be no load left to finish late.
        ASSERT_TRUE(waitUntil([&] { return site->requests().size() >= 3; }));
    }
    replies->release();
    spinFor(600); // the replies come to states that are gone
    // There is nothing left to compare. The test fails by crashing if a finishing load touches a
    // destroyed state.
    SUCCEED();
}

} // namespace
