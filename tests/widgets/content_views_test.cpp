#include "content_fixtures.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "ui_support/test_qml.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class ContentViewsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    std::unique_ptr<QmlView> open(const char *harness, QSize size = QSize(900, 700)) {
        auto view = std::make_unique<QmlView>(testQmlUrl(harness), size);
        // An ASSERT cannot be used in a function that returns a value, so a page that failed to
        // load is reported here and the view is returned all the same.
        EXPECT_NE(view->root(), nullptr);
        return view;
    }
    // Ends with a slash, so that file names can be appended directly.
    QString uploads() const { return site->origin() + "/wp-content/uploads/2026/03/"; }

    /// The list's delegates that exist now, top to bottom.
    static QList<QQuickItem *> delegates(QQuickItem *list) {
        auto *content = list->property("contentItem").value<QQuickItem *>();
        QList<QQuickItem *> items;
        for (QQuickItem *child : content->childItems()) {
            // The list's content item can have other children too; only the blocks have a "kind".
            // Hidden ones do not count as shown.
            if (child->property("kind").isValid() && child->isVisible())
                items.append(child);
        }
        // Child items do not come in order of position, so they are sorted by their y.
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return items;
    }
    // Paths under the hostile folder in the order they were asked for. Repeats are kept, so
    // comparing the whole list also catches a picture that is loaded twice.
    QStringList hostileRequests() const {
        QStringList paths;
        for (const SiteRequest &r : site->requests()) {
            if (r.path.startsWith("/wp-content/uploads/hostile/"))
                paths.append(r.path);
        }
        return paths;
    }
};

TEST_F(ContentViewsTest, BlocksShowInOrderWithTheMissingImagesFallbackAndTypedMarkupAsText) {
    auto view = open("ContentBlocksHarness.qml");
    // The single arg() call fills both %1 places with the uploads folder. The site's escaped
    // &lt;b&gt; must come out as typed characters.
    const QString html =
        QStringLiteral(
            "<h2>Le test</h2><p>Écrivez &lt;b&gt;gras&lt;/b&gt; pour du gras.</p>"
            "<figure><img src=\"%1essai-absente-1024x576.jpg\"><figcaption>Légende</figcaption></figure>"
            "<ul><li>Un</li></ul><blockquote><p>Citation</p></blockquote>"
            "<p><img src=\"%1essai-bloc-800x450.jpg\"></p>")
            .arg(uploads());
    view->root()->setProperty("html", html);
    QQuickItem *list = view->root()->property("list").value<QQuickItem *>();
    ASSERT_NE(list, nullptr);
    QList<QQuickItem *> blocks;
    // Seven blocks: heading, paragraph, the figure's image and its caption, list item, quote, and
    // the last paragraph, which becomes an image because it holds nothing else.
    ASSERT_TRUE(QmlView::waitFor([&] {
        blocks = delegates(list);
        return blocks.size() == 7;
    }));
    QStringList kinds;
    for (QQuickItem *block : blocks)
        kinds.append(block->property("kind").toString());
    EXPECT_EQ(kinds,
              QStringList({"heading", "paragraph", "image", "paragraph", "listItem", "quote", "image"}));

    // The text the site escaped stays text: shown as typed, nothing bold.
    QQuickItem *paragraph = findIn(blocks[1], "contentText");
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->property("text").toString(), "Écrivez <b>gras</b> pour du gras.");
    // The document behind the item is checked as well as its text property: had the tags been read
    // as markup, the plain text would lack them.
    QTextDocument *document =
        paragraph->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    EXPECT_EQ(document->toPlainText(), "Écrivez <b>gras</b> pour du gras.");
    QTextCursor cursor(document);
    // The format read is that of the character before the position, here the "b" of the typed tag.
    // Had the tag been read as markup, position 10 would lie inside the word "gras" and be bold.
    cursor.setPosition(10);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
    // Lines are 1.8 × 16.5 high.
    EXPECT_NEAR(paragraph->property("contentHeight").toReal(), 16.5 * 1.8, 1.5);

    // The missing picture gives way to its fallback, 140 high; the other shows at its proportions.
    QQuickItem *fallback = nullptr;
    ASSERT_TRUE(
        QmlView::waitFor([&] { return (fallback = findIn(blocks[2], "contentImageFallback")) != nullptr; }));
    EXPECT_TRUE(fallback->isVisible());
    EXPECT_EQ(fallback->height(), 140);
    QQuickItem *picture = findIn(blocks[6], "contentImage");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return picture->property("ready").toBool(); }));
    // The height follows from the 800 × 450 in the picture: a width of 640 would give 360.
    EXPECT_NEAR(picture->height(), picture->width() * 450 / 800, 1.0);
    EXPECT_EQ(findIn(blocks[6], "contentImageFallback"), nullptr);
    // One request only: a picture that failed is not asked for again.
    EXPECT_EQ(site->requestsTo("/wp-content/uploads/2026/03/essai-absente-1024x576.jpg").size(), 1);
}

TEST_F(ContentViewsTest, ALongArticleBuildsOnlyTheBlocksInView) {
    auto view = open("ContentBlocksHarness.qml");
    view->root()->setProperty("html", withSiteOrigin(longReadFixture().content, site->origin()));
    QQuickItem *list = view->root()->property("list").value<QQuickItem *>();
    // The count covers all blocks of the article, while delegates() sees only those that have been
    // built. The difference between the two is what this test is about.
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return list->property("count").toInt() == longReadFixture().expectedBlocks; }));
    spinFor(200);
    EXPECT_LT(delegates(list).size(), 40);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(QmlView::waitFor([&] {
        const auto shown = delegates(list);
        // The emptiness check comes first because last() needs an entry; right after the jump
        // there may be none.
        return !shown.isEmpty() && shown.last()->property("text").toString().startsWith("Et vous");
    }));
    // Counted again at the end: the blocks from the top must not pile up while the list moves.
    EXPECT_LT(delegates(list).size(), 40);
}

TEST_F(ContentViewsTest, PullingTheListDownWithTheMouseAsksForARefresh) {
    auto view = open("ContentBlocksHarness.qml");
    view->root()->setProperty("html", QStringLiteral("<p>Un</p><p>Deux</p><p>Trois</p>"));
    QQuickItem *list = view->root()->property("list").value<QQuickItem *>();
    ASSERT_TRUE(QmlView::waitFor([&] { return delegates(list).size() == 3; }));
    QQuickItem *indicator = view->find("pullToRefreshIndicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());

    const auto drag = [&](int distance) {
        // Beside the short first line: a press on the text itself starts a selection instead.
        const QPoint start = list->mapToScene(QPointF(list->width() - 20, 40)).toPoint();
        QTest::mousePress(view->window, Qt::LeftButton, {}, start);
        // Moves in steps of 10 pixels, 10 ms apart, so that the list sees a drag and not one jump:
        // drag(40) makes 4 moves and drag(260) makes 26.
        for (int dy = 10; dy <= distance; dy += 10)
            QTest::mouseMove(view->window, start + QPoint(0, dy), 10);
        QTest::mouseRelease(view->window, Qt::LeftButton, {}, start + QPoint(0, distance), 10);
        spinFor(400); // the list springs back
    };
    drag(40); // not far enough
    EXPECT_EQ(view->root()->property("refreshRequests").toInt(), 0);
    drag(260);
    EXPECT_EQ(view->root()->property("refreshRequests").toInt(), 1);

    // Set from outside, with no pull: the indicator follows this property too.
    view->root()->setProperty("refreshing", true);
    EXPECT_TRUE(indicator->isVisible());
    drag(260); // a pull while refreshing asks nothing more
    EXPECT_EQ(view->root()->property("refreshRequests").toInt(), 1);
    view->root()->setProperty("refreshing", false);
    ASSERT_TRUE(QmlView::waitFor([&] { return !indicator->isVisible(); }));
}

TEST_F(ContentViewsTest, PicturesLoadOnlyFromTheWebAtTheShownSizeWithTheirCornersRounded) {
    auto view = open("ContentViewsHarness.qml", QSize(1280, 900));
    view->root()->setProperty("origin", site->origin());
    QQuickItem *cover = view->find("coverRounded");
    QQuickItem *missing = view->find("missing");
    QQuickItem *refused = view->find("refused");
    ASSERT_TRUE(cover && missing && refused);
    // Waits for both outcomes, since the checks below need pictures that are ready and one that
    // has failed.
    ASSERT_TRUE(QmlView::waitFor([&] {
        return cover->property("ready").toBool() && missing->property("failed").toBool() &&
               view->find("topRounded")->property("ready").toBool();
    }));
    EXPECT_NE(view->find("missingFallback"), nullptr);
    EXPECT_NE(view->find("refusedFallback"), nullptr);
    EXPECT_TRUE(refused->property("failed").toBool());
    // The refused picture has no address to load and still counts as failed, so its fallback
    // shows.
    EXPECT_EQ(refused->property("address").toString(), QString());

    // No picture decodes larger than it is shown: 1200 × 675 just covers 220 × 140 (in steps of 64).
    QQuickItem *picture = findIn(cover, "sitePicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->property("pictureSize").toSize(), QSize(1200, 675));
    // In steps of 64, 220 × 140 becomes 256 × 192. At full proportions a width of 256 gives a
    // height of only 144, so the height decides: 192 × 1200 / 675 is 341.
    EXPECT_EQ(picture->property("decodedSize").toSize(), QSize(341, 192));
    // The WebP picture decodes (the image formats plugin is there).
    EXPECT_EQ(findIn(view->find("topRounded"), "sitePicture")->property("pictureSize").toSize(),
              QSize(1200, 675));

    // Rounded corners: the corner shows the page, the middle the picture.
    spinFor(200);
    const QImage shot = view->window->grabWindow();
    // One pixel in from the item's corner: inside its rectangle but outside the rounded edge.
    // Points are mapped to the scene because the shot covers the whole window.
    const QPointF corner = cover->mapToScene(QPointF(1, 1));
    const QPointF middle = cover->mapToScene(QPointF(cover->width() / 2, cover->height() / 2));
    const QColor page = view->root()->property("color").value<QColor>();
    EXPECT_EQ(shot.pixelColor(corner.toPoint()).rgb(), page.rgb());
    EXPECT_NE(shot.pixelColor(middle.toPoint()).rgb(), page.rgb());

    // Another address: nothing of the old picture stays while the new one loads or fails.
    cover->setProperty("source", uploads() + "essai-absente-1200x675.jpg");
    // Checked without waiting: the old picture must stop counting as ready as soon as the address
    // changes.
    EXPECT_FALSE(cover->property("ready").toBool());
    ASSERT_TRUE(QmlView::waitFor([&] { return cover->property("failed").toBool(); }));
    // A failure is not final: a good address makes the same item load again.
    cover->setProperty("source", uploads() + "essai-couverture-1200x675.jpg");
    ASSERT_TRUE(QmlView::waitFor([&] { return cover->property("ready").toBool(); }));
}

TEST_F(ContentViewsTest, TheHtmlViewFetchesNothingUnsafeFitsItsImagesAndOpensOnlyWebAndMailLinks) {
    auto view = open("ContentViewsHarness.qml", QSize(1280, 900));
    view->root()->setProperty("origin", site->origin());
    view->root()->setProperty("html", hostileHtml(site->origin()));
    QQuickItem *html = view->find("htmlView");
    ASSERT_NE(html, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return hostileRequests().size() >= 1; }));
    // After the first request, others that must not happen get half a second to show up.
    spinFor(500);
    EXPECT_EQ(hostileRequests(), QStringList({"/wp-content/uploads/hostile/permise-5000x100.png"}));
    // The permitted picture is 5000 wide by its name, far more than the view. The extra 1 allows
    // for rounding.
    EXPECT_LE(html->property("contentWidth").toReal(), html->width() + 1);

    // The signal is sent directly, so no link has to be found and clicked. Of the seven addresses
    // only the https and the mailto one may reach the handler, in that order.
    for (const char *link : {"javascript:alert(1)", "file:///etc/passwd", "qrc:/x.qml", "data:text/html,x",
                             "https://exemple.fr/ok", "mailto:redaction@exemple.fr", "zentrovia://invite/x"})
        QMetaObject::invokeMethod(html, "linkActivated", Q_ARG(QString, QString::fromLatin1(link)));
    EXPECT_EQ(view->root()->property("openedLinks").toStringList(),
              QStringList({"https://exemple.fr/ok", "mailto:redaction@exemple.fr"}));

    // Without a handler a link does nothing.
    view->root()->setProperty("withLinkHandler", false);
    QMetaObject::invokeMethod(html, "linkActivated", Q_ARG(QString, QStringLiteral("https://exemple.fr/ok")));
    // Still the two links from before: the third was dropped.
    EXPECT_EQ(view->root()->property("openedLinks").toStringList().size(), 2);
}

} // namespace
