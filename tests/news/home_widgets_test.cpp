/*
 * Checks the state objects and list models behind the home page's widgets, first on their own and
 * then through a QML harness. The slider state runs a timer and asks for a page by signal; whoever
 * shows the pages scrolls there and reports with scrollStarted(), setIndex() and scrollEnded(),
 * and no advance is asked for between the first and the last of these. The grid state cuts one
 * article list into pages and follows that list as it changes. The harness tests put rows straight
 * into the models that the QML root exposes, then read the items made from them. The advance
 * interval is shared by all sliders, so the fixtures put it back to 0 after each test.
 */
#include "news/home/article_list_model.h"
#include "news/home/geek_event_list_model.h"
#include "news/home/home_hero_slider_state.h"
#include "news/home/home_news_grid_state.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/test_qml.h"
#include "widgets/app_navigator.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Short enough for tests to wait through several intervals: a silence of three is 450 ms. The
// waits below are multiples of it, so they follow if it changes.
constexpr int kIntervalMs = 150;

// Ids and titles count up from firstId: articles(18, 101) gives 101 to 118. Two calls with the
// same arguments give equal lists, which the check that an identical reload reports nothing
// depends on.
QList<Article> articles(int count, int firstId = 1) {
    QList<Article> list;
    for (int i = 0; i < count; ++i) {
        Article a;
        a.id = firstId + i;
        a.title = QStringLiteral("Article %1").arg(firstId + i);
        a.date = QStringLiteral("2025-03-14T10:00:00");
        list.append(a);
    }
    return list;
}

// The interval is shortened before the test body makes its slider, so the slider runs on it from
// the start.
class HeroSliderTest : public ::testing::Test {
protected:
    void SetUp() override { HomeHeroSliderState::setAdvanceIntervalForTesting(kIntervalMs); }
    void TearDown() override { HomeHeroSliderState::setAdvanceIntervalForTesting(0); }

    /// A view that animates at once: every advance is one short scroll to the page asked.
    void followAdvances(HomeHeroSliderState &slider) {
        // The slider is also the context object, so the connection ends with it. The index changes
        // between the start and the end of the scroll, as it would in a view that settles on a
        // page.
        QObject::connect(&slider, &HomeHeroSliderState::advanceRequested, &slider, [&slider](int next) {
            slider.scrollStarted();
            slider.setIndex(next);
            slider.scrollEnded();
        });
    }
};

TEST_F(HeroSliderTest, NoTimerRunsForNoneOrOneArticle) {
    HomeHeroSliderState slider;
    // Attached first, so that a missing timer can only come from the count.
    slider.setProperty("attached", true);
    QSignalSpy advances(&slider, &HomeHeroSliderState::advanceRequested);
    EXPECT_FALSE(slider.advancing());
    slider.setCount(1);
    EXPECT_FALSE(slider.advancing());
    spinFor(kIntervalMs * 3);
    EXPECT_EQ(advances.size(), 0);
    slider.setCount(2);
    EXPECT_TRUE(slider.advancing());
    slider.setCount(0);
    EXPECT_FALSE(slider.advancing());
}

TEST_F(HeroSliderTest, AdvancesFromLastToFirstAndNeverDuringADrag) {
    HomeHeroSliderState slider;
    slider.setProperty("attached", true);
    slider.setCount(3);
    followAdvances(slider);
    QSignalSpy advances(&slider, &HomeHeroSliderState::advanceRequested);
    // With three slides the pages asked for are 1, 2 and then 0. The test waits for at least three
    // advances because the timer keeps running and a fourth may come in before the check.
    ASSERT_TRUE(waitUntil([&] { return advances.size() >= 3; }));
    EXPECT_EQ(advances[0][0].toInt(), 1);
    EXPECT_EQ(advances[1][0].toInt(), 2);
    EXPECT_EQ(advances[2][0].toInt(), 0); // last to first

    // A drag that lasts several intervals is never interrupted.
    slider.scrollStarted();
    // Cleared once the drag has begun, so that what is counted below came during it.
    advances.clear();
    spinFor(kIntervalMs * 4);
    EXPECT_EQ(advances.size(), 0);
    EXPECT_TRUE(slider.dragging());
    // The next advance comes a full interval after the drag ended, not sooner.
    slider.setIndex(2);
    QElapsedTimer sinceEnd;
    slider.scrollEnded();
    // The clock starts just after the scroll has ended, so it can read slightly short. The limit
    // is 150 × 0.94 = 141 ms, a little under the 142.5 ms at which a coarse timer may already
    // fire.
    sinceEnd.start();
    ASSERT_TRUE(waitUntil([&] { return !advances.isEmpty(); }));
    // A whole interval, less the 5 % early that Qt's coarse timers may fire.
    EXPECT_GE(sinceEnd.elapsed(), kIntervalMs * 0.94);
    // The drag ended on index 2, the last of three, so the next page is the first again.
    EXPECT_EQ(advances[0][0].toInt(), 0);
}

TEST_F(HeroSliderTest, AHiddenOrDetachedSliderDoesNotAdvance) {
    HomeHeroSliderState slider;
    slider.setCount(4);
    QSignalSpy advances(&slider, &HomeHeroSliderState::advanceRequested);
    spinFor(kIntervalMs * 3); // not attached yet
    EXPECT_EQ(advances.size(), 0);
    slider.setProperty("attached", true);
    // Each condition is missing in turn: the slider was detached before, and is now attached but
    // hidden. Showing it again must be enough to restart the timer, with no new setCount().
    slider.setProperty("shown", false);
    spinFor(kIntervalMs * 3);
    EXPECT_EQ(advances.size(), 0);
    slider.setProperty("shown", true);
    EXPECT_TRUE(waitUntil([&] { return !advances.isEmpty(); }));
}

TEST_F(HeroSliderTest, ANewLengthGoesBackToTheFirstSlideAndTheSameLengthKeepsTheIndex) {
    HomeHeroSliderState slider;
    slider.setProperty("attached", true);
    slider.setCount(5);
    // The spy is made after the first setCount(), so that the change from 0 to 5 is not counted as
    // a jump.
    QSignalSpy jumps(&slider, &HomeHeroSliderState::firstPageRequested);
    slider.setIndex(3);
    slider.setCount(5);
    EXPECT_EQ(slider.index(), 3);
    EXPECT_EQ(jumps.size(), 0);
    // Index 3 would still exist among four slides. The return to the first follows from the change
    // of length, not from an index out of range.
    slider.setCount(4);
    EXPECT_EQ(slider.index(), 0);
    EXPECT_EQ(jumps.size(), 1);
    EXPECT_TRUE(slider.advancing());
}

TEST(NewsGridState, PagesFollowTheListAndANewLengthGoesBackToTheFirst) {
    ArticleListModel items;
    // The tester follows the model's signals and, in Fatal mode, aborts the run at the first
    // inconsistent one.
    QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::Fatal);
    HomeNewsGridState grid;
    grid.setItems(&items);
    // With no article, or just one as at the end of this test, the label gives the number of
    // articles instead of a page.
    EXPECT_EQ(grid.pageLabel(), "0 actualités");
    EXPECT_FALSE(grid.canGoBack());
    EXPECT_FALSE(grid.canGoForward());

    // Pages hold six articles, so 18 make three. page() counts from 0 and the label from 1: page 2
    // reads "Page 3 / 3".
    items.setArticles(articles(18));
    EXPECT_EQ(grid.pageLabel(), "Page 1 / 3");
    EXPECT_EQ(grid.pageItems()->count(), 6);
    EXPECT_FALSE(grid.canGoBack());
    grid.nextPage();
    grid.nextPage();
    EXPECT_EQ(grid.pageLabel(), "Page 3 / 3");
    EXPECT_FALSE(grid.canGoForward());
    grid.nextPage(); // disabled: nothing
    EXPECT_EQ(grid.page(), 2);
    // The third page starts at row 2 × 6 = 12, and ids start at 1, hence 13.
    EXPECT_EQ(grid.pageItems()->articles().first().id, 13);

    // The same length keeps the page and shows the new articles there.
    items.setArticles(articles(18, 101));
    EXPECT_EQ(grid.page(), 2);
    // Row 12 again, now in a list whose ids start at 101: 101 + 12 = 113.
    EXPECT_EQ(grid.pageItems()->articles().first().id, 113);
    // 18 → 12 while on page 3: back to page 1.
    items.setArticles(articles(12));
    EXPECT_EQ(grid.page(), 0);
    EXPECT_EQ(grid.pageLabel(), "Page 1 / 2");

    // Seven articles are one full page of six and a second page with the one left over.
    items.setArticles(articles(7));
    grid.nextPage();
    EXPECT_EQ(grid.pageLabel(), "Page 2 / 2");
    EXPECT_EQ(grid.pageItems()->count(), 1);
    // Shrinks the list while its second page is open, so the page has to fall back along with the
    // label.
    items.setArticles(articles(1));
    EXPECT_EQ(grid.pageLabel(), "1 actualités");
}

TEST(ArticleListModel, AListOfTheSameLengthChangesOnlyItsRows) {
    ArticleListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setArticles(articles(3));
    // The spies come after the first fill, so they count only what the reloads report.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The new list is another object with equal contents: rows are compared by value, and nothing
    // is reported.
    model.setArticles(articles(3));
    EXPECT_EQ(changed.size(), 0);
    QList<Article> next = articles(3);
    next[1].title = QStringLiteral("Autre");
    next[2].commentCount = -4;
    model.setArticles(next);
    // One signal for each changed row, 1 and 2; row 0 is equal to what it was and stays silent.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(inserted.size() + removed.size(), 0);
    // A negative count is raised to 0, so that -4 is not confused with the -1 that means no count.
    EXPECT_EQ(model.data(model.index(2), ArticleListModel::CommentCountRole).toInt(), 0);
    // No count from the site: none shown (-1).
    EXPECT_EQ(model.data(model.index(1), ArticleListModel::CommentCountRole).toInt(), -1);
    EXPECT_EQ(model.data(model.index(0), ArticleListModel::DateTextRole).toString(), "14/03/2025");
    // The first row gets the headline label and the next one the ordinary label.
    EXPECT_EQ(model.data(model.index(0), ArticleListModel::HeroLabelRole).toString(), "À LA UNE");
    EXPECT_EQ(model.data(model.index(1), ArticleListModel::HeroLabelRole).toString(), "ACTU");
    model.setArticles(articles(1));
    // Going from three rows to one is reported as a single removal covering both rows.
    EXPECT_EQ(removed.size(), 1);
}

// Each test gets its own harness window, built with the interval in force at that moment. TearDown
// resets the interval because the last test shortens it.
class HomeWidgetsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<QmlView>(testQmlUrl("HomeWidgetsHarness.qml"), QSize(1280, 720));
        ASSERT_NE(view->root(), nullptr);
    }
    void TearDown() override { HomeHeroSliderState::setAdvanceIntervalForTesting(0); }
    // Gives null when the root has no such property or it holds another type. Callers use the
    // result directly, so the name and the type must match the harness.
    template <typename Model> Model *model(const char *name) {
        return qobject_cast<Model *>(view->root()->property(name).value<QObject *>());
    }
    // Walks the item tree breadth first from the window's content item. Hidden items are included,
    // which lets tests check that an item exists but is not visible. Matches on one level come in
    // the order of their parents' children, and tests index them as rows; the list is empty when
    // nothing matches, so a test should wait for the expected number before indexing.
    QList<QQuickItem *> all(const QString &name) const {
        QList<QQuickItem *> found;
        QList<QQuickItem *> queue{view->window->contentItem()};
        while (!queue.isEmpty()) {
            QQuickItem *item = queue.takeFirst();
            if (item->objectName() == name)
                found.append(item);
            queue.append(item->childItems());
        }
        return found;
    }
    std::unique_ptr<QmlView> view;
};

TEST_F(HomeWidgetsViewTest, ReviewCardsShowTheirCircleOnlyWithARatingAndOpenTheArticlePage) {
    QList<Article> reviews = articles(2);
    reviews[1].reviewRating = 8.25;
    reviews[1].postType = QStringLiteral("review");
    model<ArticleListModel>("reviews")->setArticles(reviews);
    QList<QQuickItem *> circles;
    // Delegates are made as the event loop runs, so the test waits until both cards have their
    // circle, shown or not.
    ASSERT_TRUE(QmlView::waitFor([&] { return (circles = all("reviewCardCircle")).size() == 2; }));
    EXPECT_FALSE(circles[0]->isVisible());
    EXPECT_TRUE(circles[1]->isVisible());
    EXPECT_EQ(circles[1]->width(), 52);
    EXPECT_EQ(circles[1]->property("score").toDouble(), 8.25);
    EXPECT_EQ(all("reviewCardBadge").first()->property("text").toString(), "TEST MATÉRIEL");
    // The circle's own text follows the review rule (8.25 reads 8.3).
    bool found = false;
    for (QQuickItem *text : circles[1]->findChildren<QQuickItem *>()) {
        if (text->property("text").toString() == QLatin1String("8.3"))
            found = true;
    }
    EXPECT_TRUE(found);

    // The push is caught as a signal: the request it carries holds both the page and its
    // properties, so the article page itself need not be examined.
    QSignalSpy pushes(&AppNavigator::instance(), &AppNavigator::pushRequested);
    QMetaObject::invokeMethod(all("reviewSlideCard")[1], "activate");
    ASSERT_EQ(pushes.size(), 1);
    auto *request = pushes[0][0].value<NavigationRequest *>();
    EXPECT_EQ(request->page(), AppNavigator::page(QStringLiteral("News"), QStringLiteral("ArticleScreen")));
    // The ids start at 1, so the second card holds article 2: a card hands over the article of its
    // own row.
    EXPECT_EQ(request->properties().value("article").value<Article>().id, 2);
}

TEST_F(HomeWidgetsViewTest, EventCardsShowTheirTextsAndHandTheirRowToTheHost) {
    GeekEvent dated;
    dated.title = QStringLiteral("Tournoi");
    dated.start = QStringLiteral("2026-12-05 18:00:00");
    dated.eventFormat = QStringLiteral("online");
    dated.isFree = true;
    dated.categoryName = QStringLiteral(" Salon ");
    // Only the title is set, so the date badge and the price have nothing to show and must be
    // hidden.
    GeekEvent undated;
    undated.title = QStringLiteral("Sans date");
    model<GeekEventListModel>("events")->setEvents({dated, undated});
    QList<QQuickItem *> badges;
    ASSERT_TRUE(QmlView::waitFor([&] { return (badges = all("eventBadge")).size() == 2; }));
    EXPECT_TRUE(badges[0]->isVisible());
    EXPECT_FALSE(badges[1]->isVisible());
    EXPECT_EQ(all("eventMonth")[0]->property("text").toString(), "DÉC");
    EXPECT_EQ(all("eventPlace")[0]->property("text").toString(), "En ligne");
    EXPECT_EQ(all("eventPrice")[0]->property("text").toString(), "Gratuit");
    EXPECT_FALSE(all("eventPrice")[1]->isVisible());
    // " Salon " loses its surrounding spaces and is put in upper case.
    EXPECT_EQ(all("eventCategory")[0]->property("text").toString(), "SALON");
    QMetaObject::invokeMethod(all("eventCard")[1], "activate");
    // This is the row, not an id: neither event was given an id, and the second card is row 1.
    EXPECT_EQ(view->root()->property("openedEvent").toInt(), 1);
}

TEST_F(HomeWidgetsViewTest, TheSliderShowsDotsFromTwoSlidesAndNothingWithout) {
    QQuickItem *slider = view->find(QStringLiteral("homeHeroSlider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->isVisible());
    // Visibility is read with no wait, so it must follow the count within setArticles() itself.
    // The labels further down belong to delegates, which may take a few frames.
    model<ArticleListModel>("heroItems")->setArticles(articles(1));
    EXPECT_TRUE(slider->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("heroDots"))->isVisible());
    model<ArticleListModel>("heroItems")->setArticles(articles(5));
    EXPECT_TRUE(view->find(QStringLiteral("heroDots"))->isVisible());
    QList<QQuickItem *> labels;
    ASSERT_TRUE(QmlView::waitFor([&] { return !(labels = all("heroLabel")).isEmpty(); }));
    EXPECT_EQ(labels.first()->property("text").toString(), "À LA UNE");
}

TEST_F(HomeWidgetsViewTest, TheSliderAdvancesByItselfAndComesBackToTheFirstSlide) {
    HomeHeroSliderState::setAdvanceIntervalForTesting(kIntervalMs);
    // A slider made with the short interval: the harness's own was made before.
    view = std::make_unique<QmlView>(testQmlUrl("HomeWidgetsHarness.qml"), QSize(1280, 720));
    ASSERT_NE(view->root(), nullptr);
    model<ArticleListModel>("heroItems")->setArticles(articles(3));
    QQuickItem *pages = view->find(QStringLiteral("heroPages"));
    ASSERT_NE(pages, nullptr);
    QQuickItem *slider = view->find(QStringLiteral("homeHeroSlider"));
    // Slide 2, then 3, then back to 1, each after its 480 ms animation.
    for (int expected : {1, 2, 0}) {
        // The index alone would not prove that the view moved, so the scroll position is checked
        // as well: slide n rests at n times the page width, within one pixel. Slides are tested in
        // the order 1, 2, 0 because the slider keeps advancing, and each position must be seen
        // during the pause between two scrolls.
        ASSERT_TRUE(QmlView::waitFor([&] { return slider->property("index").toInt() == expected; }, 4000))
            << expected;
        ASSERT_TRUE(QmlView::waitFor(
            [&] { return qAbs(pages->property("contentX").toReal() - expected * pages->width()) < 1; },
            2000));
    }
}

} // namespace
