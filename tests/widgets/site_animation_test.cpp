// The animated pictures of messages: what each costs at most, and what fails.

#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "widgets/site_animation.h"

#include <QFile>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

class SiteAnimationTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        SiteAnimation::clearCacheForTesting();
        const QString file = tempDir.filePath(QStringLiteral("Animations.qml"));
        QFile qml(file);
        ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
        qml.write(
            "import QtQuick\nimport Zentrovia.Widgets\nItem {\n"
            "  SiteAnimation { objectName: \"first\"; width: 80; height: 80; sourceSize: Qt.size(80, 80) }\n"
            "  SiteAnimation { objectName: \"second\"; width: 80; height: 80; sourceSize: Qt.size(80, 80) }\n"
            "}\n");
        qml.close();
        view = std::make_unique<QmlView>(QUrl::fromLocalFile(file).toString(), QSize(400, 300));
        ASSERT_TRUE(view->root());
        first = qobject_cast<SiteAnimation *>(view->find(QStringLiteral("first")));
        second = qobject_cast<SiteAnimation *>(view->find(QStringLiteral("second")));
        ASSERT_TRUE(first && second);
    }
    void TearDown() override {
        view.reset();
        SiteTest::TearDown();
    }
    /// Shows `url` in `item` and waits until it has loaded or failed.
    SiteAnimation::Status load(SiteAnimation *item, const QString &url) {
        item->setSource(url);
        QmlView::waitFor(
            [&] { return item->status() == SiteAnimation::Ready || item->status() == SiteAnimation::Error; });
        return item->status();
    }
    static QByteArray demoGif() {
        QFile file(QStringLiteral(ZVR_SOURCE_DIR "/tests/site/media/klipy/bravo.gif"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QmlView> view;
    SiteAnimation *first = nullptr;
    SiteAnimation *second = nullptr;
};

TEST_F(SiteAnimationTest, AGifIsDecodedWholeAtItsBoundsOnceAndPlays) {
    const QByteArray gif = demoGif();
    ASSERT_FALSE(gif.isEmpty());
    site->script("GET", "/anim/bravo.gif", SiteReply::text(gif, "image/gif"));
    ASSERT_EQ(load(first, site->origin() + "/anim/bravo.gif"), SiteAnimation::Ready);
    EXPECT_EQ(first->frameCount(), 3);
    EXPECT_EQ(first->pictureSize(), QSize(160, 160));
    EXPECT_EQ(first->decodedSize(), QSize(80, 80)); // 160 × 160 bounded by 80 × 80
    EXPECT_TRUE(QmlView::waitFor([&] { return first->currentFrame() > 0; }));
    // A second item of the same picture shares the download and the frames.
    ASSERT_EQ(load(second, site->origin() + "/anim/bravo.gif"), SiteAnimation::Ready);
    EXPECT_EQ(site->requestsTo("/anim/bravo.gif").size(), 1);

    // Off screen it stops, and goes on when it comes back.
    first->setX(1000);
    view->window->update();
    EXPECT_TRUE(QmlView::waitFor([&] { return !first->running(); }));
    first->setX(0);
    view->window->update();
    EXPECT_TRUE(QmlView::waitFor([&] { return first->running(); }));
    first->setPlaying(false);
    EXPECT_FALSE(first->running());
}

// A list keeps delegates ready beyond its edges, and a page or a window may be hidden while its
// pictures are still `playing`: only a picture that shows advances, and it goes on when it shows again.
TEST_F(SiteAnimationTest, OnlyAPictureInSightAdvances) {
    site->script("GET", "/anim/bravo.gif", SiteReply::text(demoGif(), "image/gif"));
    const QString file = tempDir.filePath(QStringLiteral("AnimatedList.qml"));
    QFile qml(file);
    ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
    qml.write("import QtQuick\nimport Zentrovia.Widgets\nItem {\n"
              "  property alias list: list\n"
              "  property string gif\n"
              "  Item { id: page; objectName: \"page\"; anchors.fill: parent\n"
              "    ListView { id: list; width: 200; height: 200; clip: true; cacheBuffer: 1000\n"
              "      model: 10\n"
              "      delegate: SiteAnimation { objectName: \"row\" + index; width: 200; height: 100\n"
              "        required property int index\n"
              "        sourceSize: Qt.size(80, 80); source: gif } } } }\n");
    qml.close();
    QmlView listView(QUrl::fromLocalFile(file).toString(), QSize(400, 600));
    ASSERT_TRUE(listView.root());
    listView.root()->setProperty("gif", site->origin() + "/anim/bravo.gif");
    const auto row = [&](int i) {
        return qobject_cast<SiteAnimation *>(listView.find(QStringLiteral("row%1").arg(i)));
    };
    ASSERT_TRUE(QmlView::waitFor([&] {
        return row(0) && row(5) && row(0)->status() == SiteAnimation::Ready &&
               row(5)->status() == SiteAnimation::Ready;
    }));
    // Rows 0 and 1 fill the list; the others wait in its cache, inside the window but outside the
    // list's clip.
    EXPECT_TRUE(QmlView::waitFor([&] { return row(0)->running() && row(1)->running(); }));
    // (A row the list makes ahead may start where it is made, before the list places it: it stops
    // at the next frame.)
    for (int i : {2, 5}) {
        EXPECT_TRUE(row(i)->playing()) << i;
        EXPECT_TRUE(QmlView::waitFor([&] { return !row(i)->running(); })) << i;
    }
    QObject *list = listView.root()->property("list").value<QObject *>();
    list->setProperty("contentY", 500);
    EXPECT_TRUE(QmlView::waitFor([&] { return row(5)->running() && !row(0)->running(); }));

    QQuickItem *page = listView.find(QStringLiteral("page"));
    page->setVisible(false);
    EXPECT_TRUE(QmlView::waitFor([&] { return !row(5)->running(); })) << "a hidden page";
    page->setVisible(true);
    EXPECT_TRUE(QmlView::waitFor([&] { return row(5)->running(); }));
    page->setOpacity(0);
    listView.window->update();
    EXPECT_TRUE(QmlView::waitFor([&] { return !row(5)->running(); })) << "a transparent page";
    page->setOpacity(1);
    listView.window->update();
    EXPECT_TRUE(QmlView::waitFor([&] { return row(5)->running(); }));
    listView.window->hide();
    EXPECT_TRUE(QmlView::waitFor([&] { return !row(5)->running(); })) << "a hidden window";
}

TEST_F(SiteAnimationTest, WhatCannotBeShownAtABoundedCostFails) {
    SiteReply inPieces =
        SiteReply::text(demoGif() + QByteArray(SiteAnimation::kMaxDownloadBytes, '\0'), "image/gif");
    inPieces.paceMs = 5;
    const struct {
        const char *name;
        SiteReply reply;
    } cases[] = {
        {"not found", SiteReply::html("<h1>404</h1>", 404)},
        {"not a picture", SiteReply::text("<html>pas une image</html>", "image/gif")},
        // However the body arrives: at once (its end may come before any progress is told) or in
        // pieces.
        {"too large a download",
         SiteReply::text(demoGif() + QByteArray(SiteAnimation::kMaxDownloadBytes, '\0'), "image/gif")},
        {"too large a download, in pieces", inPieces},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/anim/%1.gif").arg(++n);
        site->script("GET", path, c.reply);
        EXPECT_EQ(load(first, site->origin() + path), SiteAnimation::Error);
        EXPECT_EQ(first->frameCount(), 0);
        EXPECT_FALSE(first->running());
    }
    // Only web addresses are fetched.
    first->setSource(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(first->status(), SiteAnimation::Error);
    first->setSource(QString());
    EXPECT_EQ(first->status(), SiteAnimation::Null);
}

} // namespace
