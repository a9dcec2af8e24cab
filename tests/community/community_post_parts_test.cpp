#include "community/community_post_parts.h"
#include "services/wp_api_service_testing.h"
#include "utils/json_utils.h"
#include "utils/video_link_utils.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

class CommunityPostPartsTest : public ::testing::Test {
protected:
    void SetUp() override { WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.test")); }
    void TearDown() override { WpApiServiceTesting::restoreSettings(); }
    static CommunityPostParts parts(const QByteArray &json) {
        return CommunityPostParts::of(CommunityPostRecord::fromJson(Json::decode(json).toObject()));
    }
    static QStringList lines(const CommunityPostParts &p) {
        QStringList texts;
        for (const QVariant &line : p.moodLines) {
            const QVariantMap map = line.toMap();
            texts.append(map.value("style").toString() + ":" + map.value("text").toString());
        }
        return texts;
    }
};

TEST_F(CommunityPostPartsTest, HexColours) {
    const QRgb orange = 0xFFFC5F20;
    const std::pair<const char *, QRgb> cases[] = {
        {"#FF416C", 0xFFFF416C},
        {"ff4b2b", 0xFFFF4B2B},
        {"  #0072ff ", 0xFF0072FF},
        {"80FF416C", 0x80FF416C},
        {"#80ff416c", 0x80FF416C},
        {"ff#416c", 0xFFFF416C}, // the first "#", wherever
        {"#abc", 0x00000ABC},
        {"#1234567", 0x01234567},
        {"FFFFFFFF00FF00", 0xFF00FF00}, // low 32 bits
        {"#zzzzzz", orange},
        {"", orange},
        {"#", orange},
        {"##FF416C", orange},
        {"rgb(1,2,3)", orange},
        {"0x00FF00", orange},
        {"12345678901234567", orange},
    };
    for (const auto &[text, argb] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CommunityPostParts::hexColour(QString::fromUtf8(text)).rgba(), argb);
    }
    const auto rgba = [](const QVariantList &colours) {
        QList<QRgb> values;
        for (const QVariant &colour : colours)
            values.append(colour.value<QColor>().rgba());
        return values;
    };
    EXPECT_EQ(rgba(CommunityPostParts::gradientOf({})), QList<QRgb>({0xFFFC5F20, 0xFFE04F12}));
    EXPECT_EQ(rgba(CommunityPostParts::gradientOf({"#0072FF"})), QList<QRgb>({0xFF0072FF, 0xFF0072FF}));
    EXPECT_EQ(rgba(CommunityPostParts::gradientOf({"#FF416C", "#FF4B2B", "bleu"})),
              QList<QRgb>({0xFFFF416C, 0xFFFF4B2B, 0xFFFC5F20}));
}

TEST_F(CommunityPostPartsTest, OneContentBlockAtMost) {
    struct Case {
        const char *post;
        const char *kind;
    };
    const Case cases[] = {
        {R"({"text_bg": {"slug": "coral"}, "content_text": " Salut ", "content_html": "<p>Salut</p>"})",
         "gradient"},
        // A background without text shows nothing, the HTML neither.
        {R"({"text_bg": {"slug": "coral"}, "content_text": "  ", "content_html": "<p>Salut</p>"})", ""},
        {R"({"text_bg": {"slug": ""}, "content_text": "Salut", "content_html": "<p>Salut</p>"})", "html"},
        {R"({"text_bg": "coral", "content_text": "Salut", "content_html": "<p>Salut</p>"})", "html"},
        {R"({"text_bg": {"slug": "coral"}, "content_text": "Salut"})", "gradient"},
        {R"({"content_text": "Salut", "content_html": ""})", "text"},
        {R"({"content_html": "<p></p>"})", "html"},
        {R"({"content_text": "   "})", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.post);
        EXPECT_EQ(parts(c.post).contentKind, QString(c.kind));
    }
    const CommunityPostParts gradient =
        parts(R"({"text_bg": {"slug": "coral", "colors": ["#FF416C", "#FF4B2B"], "text_mode": "dark"},
                  "content_text": "  Qui vient ?  "})");
    EXPECT_EQ(gradient.contentText, "Qui vient ?");
    EXPECT_TRUE(gradient.gradientDarkText);
    EXPECT_EQ(gradient.gradientColors.size(), 2);
    EXPECT_FALSE(parts(R"({"text_bg": {"slug": "coral", "text_mode": "Dark"}, "content_text": "x"})")
                     .gradientDarkText);
}

TEST_F(CommunityPostPartsTest, MoodAndActivityBandLines) {
    struct Case {
        const char *band;
        QStringList lines;
    };
    const Case cases[] = {
        {R"({"free_text": "Au chaud"})", {"strong:📝 Au chaud"}},
        {R"({"free_text": "Au chaud", "mood": {"emoji": "😊", "label": "Heureuse"}})",
         {"plain:Au chaud", "strong:😊 Humeur : Heureuse"}},
        {R"({"mood": {"emoji": "😊", "label": "Heureuse"}, "activity": {"emoji": "🎮", "label": "Jouer"},
             "place_label": " Lyon "})",
         {"strong:😊 Humeur : Heureuse", "strong:🎮 Activité : Jouer", "small:📍 Lyon"}},
        // A mood without emoji nor label still stands, trimmed.
        {R"({"mood": {}, "activity": "gaming"})", {"strong:Humeur :"}},
        {R"({"place_label": "Lyon"})", {"small:📍 Lyon"}},
        {R"({"free_text": "  "})", {}},
        {R"({})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.band);
        EXPECT_EQ(lines(parts(QByteArray(R"({"mood_activity": )") + c.band + "}")), c.lines);
    }
}

TEST_F(CommunityPostPartsTest, PicturesVideoSharedArticleChipsAndLikes) {
    setYoutubeThumbnailOriginForTesting(QStringLiteral("http://127.0.0.1:1"));
    struct Video {
        const char *url;
        const char *id;
        const char *line;
    };
    const Video videos[] = {
        {"https://www.youtube.com/watch?v=M7lc1UVf-VE", "M7lc1UVf-VE", ""},
        {" https://m.youtube.com/embed/abc_123?start=4 ", "abc_123", ""},
        {"https://youtu.be/xyz-9", "xyz-9", ""},
        {"https://www.youtube.com/watch?v=", "", "Vidéo: https://www.youtube.com/watch?v="},
        {"https://www.dailymotion.com/video/x8", "", "Vidéo: https://www.dailymotion.com/video/x8"},
        {"", "", ""},
    };
    for (const Video &v : videos) {
        SCOPED_TRACE(v.url);
        const CommunityPostParts p = parts(QByteArray(R"({"video_url": ")") + v.url + "\"}");
        EXPECT_EQ(p.youtubeId, QString(v.id));
        EXPECT_EQ(p.youtubeThumbnail,
                  *v.id ? QStringLiteral("http://127.0.0.1:1/vi/%1/hqdefault.jpg").arg(v.id) : QString());
        EXPECT_EQ(p.videoLine, QString::fromUtf8(v.line));
    }
    setYoutubeThumbnailOriginForTesting({});

    const CommunityPostParts p = parts(R"({
        "thumbnail_url": "", "external_image_url": "file:///etc/passwd", "gif_url": "qrc:/x.gif",
        "shared_article": {"title": "Nightreign", "type": "hardware test", "url": "https://zentrovia.local/t/"},
        "keywords": ["texte", {"slug": "celeste"}, {"name": "bons plans"}], "likes_count": "12"})");
    // Addresses pass as they are; SiteImage refuses what is not the web.
    EXPECT_EQ(p.imageUrl, "file:///etc/passwd");
    EXPECT_EQ(p.gifUrl, "qrc:/x.gif");
    EXPECT_TRUE(p.hasSharedArticle);
    EXPECT_EQ(p.sharedArticleLabel, "HARDWARE TEST");
    EXPECT_EQ(p.sharedArticleUrl, "https://zentrovia.local/t/");
    EXPECT_EQ(p.keywordChips, QStringList({"#celeste", "#bons plans"}));
    EXPECT_EQ(p.likesLine, "12 j'aime");
    EXPECT_EQ(parts("{}").likesLine, "0 j'aime");
    EXPECT_EQ(parts(R"({"shared_article": {"title": "Sans type"}})").sharedArticleLabel, "ARTICLE");
    EXPECT_EQ(parts(R"({"shared_article": {"type_label": "Test matériel"}})").sharedArticleLabel,
              "TEST MATÉRIEL");
}

// A share whose article the site could not give still shows a card, which says so; a post that
// shares nothing has none.
TEST_F(CommunityPostPartsTest, ASharedArticleThatCannotBeReadIsSaidSo) {
    const struct {
        const char *shared;
        bool card;
        bool unavailable;
    } cases[] = {
        {"null", false, false},
        {"false", false, false},
        {"\"\"", false, false},
        {"0", false, false},
        {"{}", true, true},
        {"[]", true, true},
        {"[{\"title\": \"Dans une liste\"}]", true, true},
        {"4012", true, true},
        {"\"4012\"", true, true},
        {"{\"id\": 4012, \"url\": \"https://zentrovia.local/retire/\"}", true, true},
        {"{\"title\": \"  \", \"excerpt\": \"\", \"type\": \"review\"}", true, true},
        {"{\"title\": \"Test – Nightreign\"}", true, false},
        {"{\"excerpt\": \"Sans titre, mais à lire.\"}", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shared);
        const CommunityPostParts p = parts(QByteArray(R"({"shared_article": )") + c.shared + "}");
        EXPECT_EQ(p.hasSharedArticle, c.card);
        EXPECT_EQ(p.sharedArticleUnavailable, c.unavailable);
    }
    EXPECT_EQ(parts(R"({"shared_article": {"id": 4012, "url": "https://zentrovia.local/retire/"}})")
                  .sharedArticleUrl,
              "https://zentrovia.local/retire/");
}

TEST_F(CommunityPostPartsTest, WhomTheAuthorTapOpens) {
    struct Case {
        const char *author;
        bool opens;
        qint64 id;
        const char *username;
    };
    const Case cases[] = {
        {R"({"id": 2, "username": "lucas"})", true, 2, "lucas"},
        {R"({"id": "2"})", true, 2, ""},
        {R"({"id": "deux", "username": "lucas"})", true, 0, "lucas"},
        {R"({"id": 0, "username": ""})", false, 0, ""},
        {R"({"id": -4})", false, 0, ""},
        {R"("lucas")", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.author);
        const CommunityPostParts p = parts(QByteArray(R"({"author": )") + c.author + "}");
        EXPECT_EQ(p.opensAuthor, c.opens);
        EXPECT_EQ(p.authorId, c.id);
        EXPECT_EQ(p.authorUsername, QString(c.username));
    }
}

} // namespace
