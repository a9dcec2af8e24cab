#include "community/community_post_parts.h"
#include "platform/url_launcher.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_url_launcher.h"
#include "ui_support/test_qml.h"
#include "utils/json_utils.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CommunityPostCardTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        UrlLauncher::setInstance(&launcher);
        view = std::make_unique<QmlView>(testQmlUrl("CommunityPostCardHarness.qml"), QSize(900, 1400));
        ASSERT_NE(view->root(), nullptr);
    }
    void TearDown() override {
        view.reset();
        UrlLauncher::setInstance(nullptr);
        SiteTest::TearDown();
    }

    /// Shows a post given as JSON, with "{{site}}" standing for the stand-in's origin.
    void show(QString json) {
        json.replace(QStringLiteral("{{site}}"), site->origin());
        const QJsonObject object = Json::decode(json.toUtf8()).toObject();
        view->root()->setProperty(
            "post", QVariant::fromValue(CommunityPostParts::of(CommunityPostRecord::fromJson(object))));
        spinFor(50);
    }
    QQuickItem *find(const char *name) const { return view->find(QString::fromLatin1(name)); }
    QStringList requestedUploads(const QString &prefix) const {
        QStringList paths;
        for (const SiteRequest &r : site->requests()) {
            if (r.path.startsWith("/wp-content/uploads/" + prefix))
                paths.append(r.path);
        }
        return paths;
    }
    void click(QQuickItem *item, QPointF at = {-1, -1}) {
        const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
        QTest::mouseClick(view->window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
        spinFor(50);
    }
    /// Every link of a rich text view and where it stands, found by probing the view.
    static QList<std::pair<QString, QPointF>> linksOf(QQuickItem *text) {
        QList<std::pair<QString, QPointF>> links;
        QStringList seen;
        for (qreal y = 2; y < text->height(); y += 4) {
            for (qreal x = 2; x < text->width(); x += 4) {
                QString link;
                QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                          Q_ARG(qreal, y));
                if (!link.isEmpty() && !seen.contains(link)) {
                    seen.append(link);
                    links.append({link, QPointF(x, y)});
                }
            }
        }
        return links;
    }

    RecordingUrlLauncher launcher;
    std::unique_ptr<QmlView> view;
};

TEST_F(CommunityPostCardTest, OnlyWebAndMailLinksOfAHostileCardReachTheSystem) {
    show(R"js({"author": {"id": 2, "name": "Lucas"}, "content_html":
        "<p><a href=\"javascript:alert(1)\">piège</a> · <a href=\"file:///etc/passwd\">fichier</a> · <a href=\"/relatif\">relatif</a> · <a href=\"zentrovia://invite/ab\">invitation</a></p><p><a href=\"https://zentrovia.local/guides/\">guide</a> · <a href=\"mailto:club@zentrovia.fr\">écrire</a> · <a href=\"HTTP://ZENTROVIA.LOCAL/MAJ\">majuscules</a></p>",
        "shared_article": {"title": "Piège", "url": "javascript:alert(document.cookie)"}})js");
    QQuickItem *html = find("postHtml");
    ASSERT_NE(html, nullptr);
    const auto links = linksOf(html);
    // Links of other schemes are no links at all in the view.
    ASSERT_EQ(links.size(), 3);
    for (const auto &[link, at] : links)
        click(html, at);
    QStringList launched;
    for (const QUrl &url : launcher.launched)
        launched.append(url.toString());
    EXPECT_EQ(launched, QStringList({"https://zentrovia.local/guides/", "mailto:club@zentrovia.fr",
                                     "http://zentrovia.local/MAJ"}));

    // The shared article opens only a web address.
    launcher.launched.clear();
    click(find("sharedArticle"));
    EXPECT_TRUE(launcher.launched.isEmpty());
    show(R"js({"shared_article": {"title": "Test", "url": " https://zentrovia.local/test-nightreign/ "}})js");
    click(find("sharedArticle"));
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_EQ(launcher.launched[0].toString(), "https://zentrovia.local/test-nightreign/");
    show(R"js({"shared_article": {"title": "Sans lien"}})js");
    click(find("sharedArticle"));
    EXPECT_EQ(launcher.launched.size(), 1);
}

TEST_F(CommunityPostCardTest, MemberTextsAreShownAsWrittenAndPicturesLoadOnlyFromTheWeb) {
    // Every member text names a picture of the stand-in; none may be fetched, each shows as typed.
    show(
        R"js({"author": {"name": "<img src=\"{{site}}/wp-content/uploads/piege-nom.jpg\">Lucas", "avatar_url": "qrc:/assets/zentrovia_logo.png"},
        "date": "<img src=\"{{site}}/wp-content/uploads/piege-date.jpg\">",
        "content_text": "<b>gras</b><img src=\"{{site}}/wp-content/uploads/piege-texte.jpg\">",
        "life_event": {"label": "<img src=\"{{site}}/wp-content/uploads/piege-evenement.jpg\">", "detail": "<i>x</i>"},
        "mood_activity": {"mood": {"emoji": "<img src=\"{{site}}/wp-content/uploads/piege-humeur.jpg\">", "label": "Zen"}},
        "shared_article": {"title": "<img src=\"{{site}}/wp-content/uploads/piege-titre.jpg\">", "excerpt": "<u>e</u>",
                           "image_url": "file:///etc/hosts"},
        "keywords": [{"name": "<img src=\"{{site}}/wp-content/uploads/piege-motcle.jpg\">"}],
        "thumbnail_url": "file:///etc/passwd", "gif_url": "{{site}}/wp-content/uploads/anime-absente.gif",
        "video_url": "<img src=\"{{site}}/wp-content/uploads/piege-video.jpg\">"})js");
    QQuickItem *image = find("postImage");
    QQuickItem *gif = find("postGif");
    ASSERT_TRUE(image && gif);
    ASSERT_TRUE(QmlView::waitFor([&] { return gif->property("failed").toBool(); }));
    spinFor(300);
    EXPECT_TRUE(requestedUploads("piege-").isEmpty()) << requestedUploads("piege-").join(", ").toStdString();
    EXPECT_EQ(find("authorName")->property("text").toString(),
              "<img src=\"" + site->origin() + "/wp-content/uploads/piege-nom.jpg\">Lucas");
    EXPECT_EQ(find("postText")->property("text").toString().left(10), "<b>gras</b");
    EXPECT_EQ(find("videoLine")->property("text").toString().left(12), "Vidéo: <img ");

    // A file picture loads nothing and shows its broken box, full width and 140 high; the missing
    // GIF its own; the avatar from qrc shows the person icon.
    EXPECT_TRUE(image->property("failed").toBool());
    EXPECT_EQ(image->height(), 140);
    EXPECT_EQ(image->width(), find("postCard")->width() - 28);
    EXPECT_EQ(gif->height(), 140);
    EXPECT_EQ(requestedUploads("anime-absente").size(), 1);
    EXPECT_EQ(find("sharedArticleImage")->property("failed").toBool(), true);
}

TEST_F(CommunityPostCardTest, AShareWhoseArticleCannotBeReadSaysSo) {
    show(R"js({"author": {"id": 2, "name": "Lucas"}, "shared_article": []})js");
    QQuickItem *card = find("sharedArticle");
    QQuickItem *notice = find("sharedArticleUnavailable");
    ASSERT_TRUE(card && notice);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_GT(card->height(), 30);
    bool saysSo = false;
    for (QQuickItem *child : notice->childItems())
        saysSo = saysSo || child->property("text").toString().startsWith("Article indisponible");
    EXPECT_TRUE(saysSo);

    // A readable one shows its title, not the notice.
    show(R"js({"shared_article": {"title": "Test – Nightreign", "url": "https://zentrovia.local/t/"}})js");
    ASSERT_NE(find("sharedArticleUnavailable"), nullptr);
    EXPECT_FALSE(find("sharedArticleUnavailable")->isVisible());
}

TEST_F(CommunityPostCardTest, PicturesShowAtTheirSizeAtMostTheCardsWidth) {
    show(R"js({"thumbnail_url": "{{site}}/wp-content/uploads/2026/12/petite-480x320.jpg",
             "gif_url": "{{site}}/wp-content/uploads/2026/12/grande-2400x1200.png"})js");
    QQuickItem *image = find("postImage");
    QQuickItem *gif = find("postGif");
    ASSERT_TRUE(image && gif);
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return image->property("ready").toBool() && gif->property("ready").toBool(); }));
    spinFor(100);
    QQuickItem *small = image->findChild<QQuickItem *>("postPicture");
    QQuickItem *large = gif->findChild<QQuickItem *>("postPicture");
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->width(), 480);
    EXPECT_EQ(small->height(), 320);
    const qreal column = find("postCard")->width() - 28;
    EXPECT_EQ(large->width(), column);
    EXPECT_NEAR(large->height(), column / 2, 1);
    EXPECT_NEAR(gif->height(), column / 2, 1);
}

TEST_F(CommunityPostCardTest, TheAuthorAndTheVideoReachTheHost) {
    show(R"js({"author": {"id": "2", "name": "Lucas"}, "video_url": "https://youtu.be/M7lc1UVf-VE"})js");
    click(find("authorName"));
    click(find("postAvatar"));
    EXPECT_EQ(view->root()->property("authorOpenings").toInt(), 2);
    QQuickItem *preview = find("youtubePreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_NEAR(preview->height(), preview->width() * 9 / 16, 1);
    click(preview);
    EXPECT_EQ(view->root()->property("youtubeOpenings").toStringList(), QStringList({"M7lc1UVf-VE"}));
    // The thumbnail comes from the video service's host (here the stand-in), without site headers.
    ASSERT_TRUE(
        QmlView::waitFor([&] { return !site->requestsTo("/vi/M7lc1UVf-VE/hqdefault.jpg").isEmpty(); }));

    // Neither an id of 1 or more nor a username: the tap does nothing.
    show(R"js({"author": {"id": "deux", "name": "Anonyme"}})js");
    click(find("authorName"));
    EXPECT_EQ(view->root()->property("authorOpenings").toInt(), 2);
    EXPECT_EQ(find("youtubePreview"), nullptr);
}

} // namespace
