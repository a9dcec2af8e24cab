/*
 * Runs the whole application window against the test site and looks at what a reader would see.
 * open() pushes an article page through the app's own navigation and returns its list once the
 * page stands; tests then find items by object name, read their properties and click them. The
 * list makes its items near the visible part only, so whatever lies at the foot has to be scrolled
 * to before it can be looked for. Two tests near the end swap the application for small harness
 * files, to check single pieces by themselves.
 */
#include "content_catalog.h"
#include "content_fixtures.h"
#include "news/reviews/reader_reviews_section_state.h"
#include "platform/url_launcher.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "theme/text_contrast.h"
#include "theme/zentrovia_review_theme.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "ui_support/recording_url_launcher.h"
#include "ui_support/test_qml.h"
#include "utils/video_link_utils.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;

// Null counts as not shown, so a negative check passes both for a hidden item and for one that was
// not made.
bool shown(QQuickItem *item) {
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

class ArticleScreenTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // Installed before the window exists, so that no page can reach a real browser.
        UrlLauncher::setInstance(&launcher);
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(1280, 720));
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the root again.
        ASSERT_NE(view->root(), nullptr);
    }
    void TearDown() override {
        // The window goes first, while the launcher and the site that its pages use are still
        // there.
        view.reset();
        UrlLauncher::setInstance(nullptr);
        SiteTest::TearDown();
    }

    /// Opens the article page of that record and waits for its body.
    QQuickItem *open(qint64 id, const QString &postType = QStringLiteral("post")) {
        Article article;
        article.id = id;
        article.postType = postType;
        article.title = QStringLiteral("Titre de la liste");
        // Kept in the fixture because this method returns while the page is still open.
        opening = AppPages::article(article);
        QQuickItem *list = nullptr;
        // Expectations and not assertions, as an assertion cannot leave a method that returns a
        // value. After a timeout the list comes back null.
        EXPECT_TRUE(QmlView::waitFor([&] { return (list = view->find("articleList")) != nullptr; }));
        // The card's foot is made over the frames after the first one.
        EXPECT_TRUE(QmlView::waitFor([&] {
            // The foot's own item is looked at, not just its holder, which can be found before its
            // content is made.
            QQuickItem *foot = view->find("articleFooterBody");
            return foot && foot->property("item").value<QObject *>() != nullptr;
        }));
        // Later clicks are aimed at scene positions, which hold only once the page has stopped
        // moving.
        EXPECT_TRUE(QmlView::waitFor([&] { return view->stacksStill(); }));
        return list;
    }
    QQuickItem *find(const char *name) const { return view->find(QString::fromLatin1(name)); }
    QString textOf(const char *name) const {
        QQuickItem *item = find(name);
        // A missing item gives a text that no test expects, so the failure message tells it from
        // an item with an empty text.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    RecordingUrlLauncher launcher;
    std::unique_ptr<QmlView> view;
    QCoro::Task<> opening;
};

TEST_F(ArticleScreenTest, APostWithAPictureOpensOnItsHeroAndOneWithoutOnChipAndTitle) {
    open(101);
    EXPECT_TRUE(shown(find("articleHeroImage")));
    EXPECT_EQ(textOf("articleHeroTitle"), "Hollow Knight : Silksong a enfin une date de sortie");
    // The hero already carries the title, so the plain one must not repeat it.
    EXPECT_FALSE(shown(find("articleTitle")));
    EXPECT_EQ(textOf("metaBarName"), "Rédaction Zentrovia");
    EXPECT_TRUE(shown(find("authorName"))); // a post with an author ends on the author box
    EXPECT_FALSE(shown(find("readerReviewsSlot")));
    AppNavigator::instance().pop();
    // Without this wait the next open() could find the list of the page that is leaving and return
    // that one.
    ASSERT_TRUE(QmlView::waitFor([&] { return find("articleList") == nullptr; }));

    open(103);
    EXPECT_FALSE(shown(find("articleHeroImage")));
    EXPECT_TRUE(shown(find("articleChip")));
    EXPECT_TRUE(shown(find("articleTitle")));
    EXPECT_EQ(textOf("articleTitle"), "Le festival du jeu vidéo revient à Lyon");
    EXPECT_EQ(textOf("metaBarMinutes"), "1 min de lecture");
}

TEST_F(ArticleScreenTest, AReviewIsLaidOutAsAReviewWithItsReaderReviewsSlot) {
    QQuickItem *list = open(201, QStringLiteral("review"));
    EXPECT_FALSE(shown(find("articleHeroImage")));
    EXPECT_EQ(textOf("reviewTitle"), "Test – Elden Ring Nightreign");
    // The score circle has two possible places, the header and the panel; at this window width it
    // belongs in the header alone.
    EXPECT_TRUE(shown(find("reviewHeaderCircle")));
    EXPECT_FALSE(shown(find("reviewPanelCircle")));
    // Items at the foot do not exist until the view gets there, so a search before this would find
    // nothing.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("conclusionBadge")); }));
    EXPECT_EQ(textOf("insightsHeading"), "DÉTAIL DU TEST");
    // Searched within the conclusion's badge, so that a badge text elsewhere on the page cannot
    // answer for it.
    EXPECT_EQ(findIn(find("conclusionBadge"), "reviewBadgeText")->property("text").toString(), "Recommandé");
    EXPECT_EQ(textOf("conclusionText"), "Un détour exigeant mais généreux.");
    EXPECT_TRUE(shown(find("prosCard")));
    ASSERT_NE(find("readerReviewsSlot"), nullptr);
    EXPECT_TRUE(find("readerReviewsSlot")->isVisible());
    EXPECT_FALSE(shown(find("readerReviewsFailure")));
    EXPECT_FALSE(shown(find("authorName"))); // no author box on a review
}

TEST_F(ArticleScreenTest, FailedReviewFiguresSayTheyAreUnavailable) {
    site->script("GET", kMobile + "/review/201/extras", SiteReply::wpError(500, "boom", "Erreur."));
    QQuickItem *list = open(201, QStringLiteral("review"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // The failure stays within its own slot: the conclusion is checked below to be still there.
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("readerReviewsFailure")); }));
    EXPECT_EQ(textOf("readerReviewsFailure"), "Avis des lecteurs indisponibles.");
    EXPECT_TRUE(shown(find("conclusionBadge"))); // the rest of the page stands
}

TEST_F(ArticleScreenTest, ALongArticleBuildsWhatIsSeenAndItsVideoCardsOpenTheBrowser) {
    QQuickItem *list = open(longReadFixture().id);
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return list->property("count").toInt() == longReadFixture().expectedBlocks; }));
    // Counts the visible children of the list's content that have a "kind" property, which leaves
    // out other children such as the card behind them.
    const auto built = [&] {
        int count = 0;
        for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (child->property("kind").isValid() && child->isVisible())
                ++count;
        }
        return count;
    };
    EXPECT_LT(built(), 40);
    // The card spans the whole list, from the header to the footer.
    QQuickItem *card = find("articleCard");
    ASSERT_NE(card, nullptr);
    // The window is 720 high, so this height shows that the card follows the full content and not
    // just the part that is built.
    EXPECT_GT(card->height(), 5000);

    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem *area = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(area = find("videoCardArea")); }));
    spinFor(300);
    // Counted again at the end: if the items passed on the way were kept, the number would have
    // grown with the article.
    EXPECT_LT(built(), 40);
    // The expected address is worked out from the article's own content with the same link reader,
    // so the fixture can change its videos without touching this test.
    const QStringList ids = extractYoutubeIds(withSiteOrigin(longReadFixture().content, site->origin()));
    ASSERT_FALSE(ids.isEmpty());
    // A mouse click takes window coordinates, so the middle of the card is mapped from the item to
    // the scene.
    const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
    QTest::mouseClick(view->window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched.first(), QUrl("https://m.youtube.com/watch?v=" + ids.first()));
}

TEST_F(ArticleScreenTest, TheDiscussionClosesThePageWithItsComposer) {
    QQuickItem *list = open(101);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("commentThreads")); }));
    EXPECT_EQ(textOf("commentsTitle"), "Commentaires");
    EXPECT_EQ(textOf("commentsCount"), "3");
    EXPECT_TRUE(shown(find("guestFields")));
    EXPECT_FALSE(shown(find("signedInNote")));
    EXPECT_FALSE(shown(find("replyBanner")));
    QList<QQuickItem *> bubbles;
    // A std::function, because the lambda has to call itself by name. Parents come before their
    // children, so the bubbles are collected in tree order.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName() == "commentBubble")
            bubbles.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(find("commentThreads"));
    // Fatal, since the next lines index into the list.
    ASSERT_EQ(bubbles.size(), 3);
    // The reply to the first comment starts 18 px further right.
    EXPECT_DOUBLE_EQ(bubbles[1]->mapToScene(QPointF()).x() - bubbles[0]->mapToScene(QPointF()).x(), 18);

    // Looked up inside the second bubble, as a search over the whole page could return another
    // comment's button.
    QQuickItem *reply = findIn(bubbles[1], "commentReplyButton");
    ASSERT_NE(reply, nullptr);
    // Scrolls back to the end and waits, so that the button is in view and at rest when its
    // position is taken.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    spinFor(200);
    QTest::mouseClick(view->window, Qt::LeftButton, {},
                      reply->mapToScene(QPointF(reply->width() / 2, reply->height() / 2)).toPoint());
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("replyBanner")); }));
    EXPECT_EQ(textOf("replyBannerText"), "Réponse à Lucas Moreau");
    EXPECT_EQ(find("commentField")->property("placeholderText").toString(), "Écrire une réponse…");
    // Triggers the button directly, with no pointer position involved; the click above already
    // covers the mouse.
    QMetaObject::invokeMethod(find("replyCancel"), "clicked");
    EXPECT_TRUE(QmlView::waitFor([&] { return !shown(find("replyBanner")); }));
    AppNavigator::instance().pop();
    ASSERT_TRUE(QmlView::waitFor([&] { return find("articleList") == nullptr; }));

    list = open(201, QStringLiteral("review"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("commentsTitle")); }));
    // The same section is called "Commentaires" under a post and "Discussion" under a review.
    EXPECT_EQ(textOf("commentsTitle"), "Discussion");
}

TEST_F(ArticleScreenTest, EveryCommentTheCountAnnouncesIsReachedByTheButtonOrByScrollingToTheEnd) {
    // 503 comments: six pages of the site's 100.
    QList<AddedComment> more;
    const QDateTime first(QDate(2026, 3, 13), QTime(8, 0));
    // Each comment is a minute later than the one before, so their order by date is fixed.
    for (int n = 0; n < 500; ++n)
        more.append(
            {5001 + n, 0, first.addSecs(60 * n).toString(Qt::ISODate), QStringLiteral("Avis %1").arg(n)});
    addComments(*site, 101, more);
    const auto pagesAsked = [&] { return site->requestsTo(kWp + "/comments").size(); };
    const auto bubbles = [&] {
        int count = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            // The comparison counts as 1 or 0, which adds one for each bubble.
            count += item->objectName() == "commentBubble";
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(find("commentThreads"));
        return count;
    };
    QQuickItem *list = open(101);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown(find("commentThreads")); }));
    EXPECT_EQ(textOf("commentsCount"), "503");
    // The title already announces all 503, while only the first page of 100 is built.
    EXPECT_EQ(bubbles(), 100);
    EXPECT_EQ(pagesAsked(), 1) << "the page placed at its end by itself asks nothing more";

    // "Voir plus de commentaires": the next three pages.
    QQuickItem *button = find("commentsMore");
    ASSERT_TRUE(shown(button));
    QMetaObject::invokeMethod(button, "clicked");
    // One press fetches three pages: 100 + 300 bubbles, and 1 + 3 requests.
    ASSERT_TRUE(QmlView::waitFor([&] { return bubbles() == 400; }));
    EXPECT_EQ(pagesAsked(), 4);

    // The reader scrolling to the foot: the last two.
    list->setProperty("moved", true);
    // The "moved" property set above stands for a scroll by the reader. Placing the view by code
    // leaves it unset, which is why the first placement asked for nothing.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(QmlView::waitFor([&] { return bubbles() == 503; }));
    // The last two pages bring 100 and 3 comments: 400 + 103 = 503, after six requests in all.
    // With nothing left to fetch, the button goes.
    EXPECT_EQ(pagesAsked(), 6);
    EXPECT_TRUE(QmlView::waitFor([&] { return !shown(find("commentsMore")); }));
}

TEST_F(ArticleScreenTest, AReaderReviewGoesOutAndTheSectionIsMadeAnewAtSeven) {
    // The session is opened on the site and its cookie given to the client before the page opens,
    // so the section finds a signed-in member at its first probe.
    WpApiServiceTesting::setCookie(SiteAccounts::kLoginCookie, site->store<SiteAccounts>().openSession(2));
    QQuickItem *list = open(201, QStringLiteral("review"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // Looked up anew at each call, because sending a review replaces the section and its state; a
    // stored pointer would dangle.
    const auto sectionState = [&]() -> ReaderReviewsSectionState * {
        QQuickItem *slot = find("readerReviewsSlot");
        return slot ? slot->findChild<ReaderReviewsSectionState *>() : nullptr;
    };
    ASSERT_TRUE(QmlView::waitFor([&] {
        return sectionState() &&
               sectionState()->session() == ReaderReviewsSectionState::SessionState::SignedIn;
    }));
    EXPECT_TRUE(shown(find("readerReviewFields")));
    EXPECT_EQ(textOf("readerSummary"), "Moyenne 8.0/10 sur 1 avis.");
    // Turns null when this state is deleted, which is how the wait after the submission recognises
    // the replacement.
    QPointer<ReaderReviewsSectionState> first = sectionState();
    first->setTitle(QStringLiteral("À plusieurs, génial"));
    first->setText(QStringLiteral("Les expéditions passent vite."));
    first->setRating(9.5);
    // Set on the state and read from the items: the label and the slider must follow the state
    // without any user input.
    EXPECT_EQ(textOf("readerRatingLabel"), "Note 9.5/10");
    EXPECT_DOUBLE_EQ(find("readerRatingSlider")->property("value").toDouble(), 9.5);
    QMetaObject::invokeMethod(find("readerReviewSubmit"), "clicked");
    ASSERT_TRUE(QmlView::waitFor([&] { return first.isNull() && sectionState(); }));
    EXPECT_EQ(TransientNotifications::instance().text(), "Merci ! Ton avis sera publié après modération.");
    // One request at opening and one after the review was sent.
    EXPECT_EQ(site->requestsTo(kMobile + "/review/201/extras").size(), 2);
    ReaderReviewsSectionState *second = sectionState();
    // The new state starts from its own defaults: the 9.5 and the title typed before must not
    // carry over.
    EXPECT_DOUBLE_EQ(second->rating(), 7.0);
    EXPECT_EQ(second->title(), QString());
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return second->session() == ReaderReviewsSectionState::SessionState::SignedIn; }));
    EXPECT_EQ(site->requestsTo(kMobile + "/me").size(), 2); // a new probe for the new section
    EXPECT_EQ(textOf("readerRatingLabel"), "Note 7.0/10");
}

TEST_F(ArticleScreenTest, ScoreCirclesShowTheClampedScoreAtTheirSize) {
    // The application window is destroyed before the harness is loaded, so just one view exists at
    // a time.
    view.reset();
    view = std::make_unique<QmlView>(testQmlUrl("ReviewPiecesHarness.qml"), QSize(400, 200));
    ASSERT_NE(view->root(), nullptr);
    // Text and font size are checked together: the outer scores show as 10.0 and 0.0, and the text
    // steps from 14 to 16 pixels between circle45 and circle46, then stays at 16 for circle80.
    const std::tuple<const char *, const char *, int> circles[] = {
        {"circle46", "10.0", 16}, {"circle45", "0.0", 14}, {"circle80", "8.3", 16}};
    for (const auto &[name, text, size] : circles) {
        QQuickItem *label = findIn(find(name), "scoreCircleText");
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->property("text").toString(), text) << name;
        EXPECT_EQ(label->property("font").value<QFont>().pixelSize(), size) << name;
    }
}

// The review panels draw light text on their own navy: a panel that loses its fill leaves that text
// on the white page.
TEST_F(ArticleScreenTest, ReviewPanelsDrawTheirFillUnderTheirText) {
    view.reset();
    view = std::make_unique<QmlView>(testQmlUrl("DecoratedBoxHarness.qml"), QSize(400, 160));
    ASSERT_NE(view->root(), nullptr);
    const QColor heading = ZentroviaReviewTheme::sectionLabel().color;
    // The expected colours are taken from the theme and not written out, so a change of palette
    // does not break this test but a fill that is not painted does.
    const ZentroviaBoxDecoration panel = ZentroviaReviewTheme::critiquesInnerBox();
    const ZentroviaBoxDecoration card = ZentroviaReviewTheme::critiqueCardDecoration();
    // The panel has a gradient, so its middle is expected at the average of the two end colours,
    // channel by channel; the card has a single colour. Both are laid over white as the page would
    // show them.
    const struct {
        const char *box;
        QColor expected; ///< the fill at the box's middle, seen over the white page
    } cases[] = {
        {"panelBox",
         TextContrast::over(QColor::fromRgbF((panel.gradientStart.redF() + panel.gradientStop.redF()) / 2,
                                             (panel.gradientStart.greenF() + panel.gradientStop.greenF()) / 2,
                                             (panel.gradientStart.blueF() + panel.gradientStop.blueF()) / 2),
                            Qt::white)},
        {"cardBox", TextContrast::over(card.color, Qt::white)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        QQuickItem *box = find(c.box);
        ASSERT_NE(box, nullptr);
        const QPoint middle = box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint();
        // Declared outside the wait so that the last colour grabbed can be printed if the wait
        // runs out.
        QColor drawn;
        // The window is grabbed again on each try, as the box may not be painted in the first
        // frames. A difference of up to 3 per channel is accepted, which leaves room for rounding
        // in the gradient and the blending.
        EXPECT_TRUE(QmlView::waitFor([&] {
            drawn = view->window->grabWindow().pixelColor(middle);
            return std::abs(drawn.red() - c.expected.red()) <= 3 &&
                   std::abs(drawn.green() - c.expected.green()) <= 3 &&
                   std::abs(drawn.blue() - c.expected.blue()) <= 3;
        })) << drawn.name().toStdString()
            << " for " << c.expected.name().toStdString();
    }
    // Taken near the corner, 12 pixels in, so the label's contrast is measured against the drawn
    // panel at a second place and not against the computed colour.
    const QPoint inPanel = find("panelBox")->mapToScene(QPointF(12, 12)).toPoint();
    EXPECT_GE(TextContrast::ratio(heading, view->window->grabWindow().pixelColor(inPanel)),
              TextContrast::kMinimumRatio);
}

} // namespace
