/*
 * Checks the recognition of YouTube, Dailymotion and Vimeo addresses in text and HTML. Links are
 * flattened to one string holding provider, address and thumbnail, so a table row can state a
 * whole result. The first tests cover parseVideoLink, which looks at the first address only, and
 * extractVideoLinks, which gathers distinct videos. The others cover the YouTube helpers, whose
 * rules differ in places, such as the length of an id. The thumbnail origin is global state, and
 * the test that changes it puts it back.
 */
#include "utils/video_link_utils.h"

#include <gtest/gtest.h>

namespace {

// "none" stands for no link and "-" for a link without a thumbnail, so neither can be mistaken for
// the other in a comparison.
std::string describe(const std::optional<VideoLinkInfo> &link) {
    if (!link)
        return "none";
    return (link->provider() + " " + link->url() + " " + link->thumbnailUrl().value_or("-")).toStdString();
}

// The watch address is expected whichever form was read: short, embed and shorts links all come
// out the same, which lets duplicates be found later.
std::string yt(const QString &id) {
    return ("youtube https://www.youtube.com/watch?v=" + id + " https://img.youtube.com/vi/" + id +
            "/hqdefault.jpg")
        .toStdString();
}
// Takes the bare id: in "x8abc12_un-titre-de-video" it ends at the first underscore, and the title
// is dropped from both addresses.
std::string dm(const QString &id) {
    return ("dailymotion https://www.dailymotion.com/video/" + id +
            " https://www.dailymotion.com/thumbnail/video/" + id)
        .toStdString();
}
// The "-" is part of the expectation: a Vimeo link offers no thumbnail address.
std::string vimeo(const QString &id) {
    return ("vimeo https://vimeo.com/" + id + " -").toStdString();
}

TEST(ParseVideoLink, RecognisesEachServiceAndItsUrlForms) {
    // The cases come in pairs around a limit. A YouTube id of 5 characters is refused and one of 6
    // accepted. On the short host the path gives the id, even when a v parameter is present. A
    // Dailymotion path of "_titre" leaves nothing before the underscore, hence no id. Escapes
    // count as what they decode to, so "%2F" is a slash and spoils the id. A first address from
    // another site gives "none" even when a video follows it.
    const QList<std::pair<QString, std::string>> cases = {
        // blanks
        {"", "none"},
        {"   \n ", "none"},
        // YouTube: the id length, the short link, embed and shorts
        {"https://www.youtube.com/watch?v=abcde", "none"},
        {"https://www.youtube.com/watch?v=abcdef", yt("abcdef")},
        {"https://www.youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=42", yt("dQw4w9WgXcQ")},
        {"https://youtu.be/dQw4w9WgXcQ?v=zzzzzzzz", yt("dQw4w9WgXcQ")},
        {"https://youtu.be/", "none"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", yt("dQw4w9WgXcQ")},
        {"https://www.youtube.com/embed", "none"},
        {"https://www.youtube.com/embed/", "none"}, // the segment after embed is empty
        {"https://www.youtube.com/shorts", "none"},
        {"https://youtube.com/shorts/Ab_Cd-123", yt("Ab_Cd-123")},
        {"https://m.youtube.com/channel/UCabcdefgh", "none"},
        // Dailymotion: video paths, the short host, embed paths
        {"https://www.dailymotion.com/video/x8abc12_un-titre-de-video", dm("x8abc12")},
        {"https://www.dailymotion.com/video/x8abc12", dm("x8abc12")},
        {"https://www.dailymotion.com/video", "none"},
        {"https://www.dailymotion.com/embed/video/x8abc12", dm("x8abc12")},
        {"https://www.dailymotion.com/embed/player/x8abc12_titre", dm("x8abc12")},
        {"https://www.dailymotion.com/embed/x8abc12", "none"},
        {"https://dai.ly/x8abc12", dm("x8abc12")},
        {"https://www.dai.ly/x8abc12", "none"}, // the short host is tested by equality
        {"https://www.dailymotion.com/video/_titre", "none"},
        // Vimeo: the last non-empty segment, digits only
        {"https://vimeo.com/123456789", vimeo("123456789")},
        {"https://vimeo.com/123456789/", vimeo("123456789")},
        {"https://player.vimeo.com/video/76979871", vimeo("76979871")},
        {"https://vimeo.com/channels/staffpicks", "none"},
        {"https://vimeo.com/showcase/12a", "none"},
        {"https://vimeo.com/", "none"},
        // punctuation, letter case, other schemes, other hosts
        {"(voir https://youtu.be/dQw4w9WgXcQ).", yt("dQw4w9WgXcQ")},
        {"https://youtu.be/dQw4w9WgXcQ,", yt("dQw4w9WgXcQ")},
        {"HTTPS://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", yt("dQw4w9WgXcQ")},
        {"ftp://youtu.be/dQw4w9WgXcQ", yt("dQw4w9WgXcQ")},
        {"youtu.be/dQw4w9WgXcQ", "none"},
        {"https://www.zentrovia.fr/watch?v=dQw4w9WgXcQ", "none"},
        {"https://www.zentrovia.fr/news https://youtu.be/dQw4w9WgXcQ", "none"},
        // a non-breaking space ends a link like any blank
        {QString::fromUtf8("Regardez https://youtu.be/dQw4w9WgXcQ\u00a0!"), yt("dQw4w9WgXcQ")},
        {"<https://vimeo.com/42424242>", vimeo("42424242")},
        // ids that are not made of the services' characters are no video
        {"https://www.youtube.com/watch?v=abc%2F..%2Fdef", "none"},
        {"https://www.youtube.com/watch?v=abcdef%23x", "none"},
        {"https://youtu.be/abcdef%3Fx%3D1", "none"},
        {"https://www.youtube.com/watch?v=abc%20def", "none"},
        {QString::fromUtf8("https://www.youtube.com/watch?v=abcdéf"), "none"},
        {"https://www.dailymotion.com/video/x8a%2Fb", "none"},
        {"https://dai.ly/x8a@b", "none"},
    };
    // The input is printed on failure because the expected text alone is often just "none".
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(describe(parseVideoLink(input)), expected) << input.toStdString();
}

// Two addresses are the same video when they lead to the same link, not when they are spelled
// alike.
TEST(ExtractVideoLinks, KeepsDistinctVideosInOrderOfFirstAppearance) {
    EXPECT_TRUE(extractVideoLinks("").isEmpty());
    EXPECT_TRUE(extractVideoLinks("  pas de lien ici ").isEmpty());

    // Six of these addresses are on video hosts and three remain. Vimeo 42424242 comes twice, once
    // with a final slash, and the YouTube video once in short and once in watch form. The ftp
    // address is left out here, although parseVideoLink accepts that scheme and its id is long
    // enough. The comma, full stop and brackets around the links belong to the sentence.
    const QString text = QStringLiteral(
        "Le site https://www.zentrovia.fr/news puis https://vimeo.com/42424242, "
        "https://youtu.be/dQw4w9WgXcQ et encore https://www.youtube.com/watch?v=dQw4w9WgXcQ. "
        "Enfin (https://dai.ly/x8abc12) et https://vimeo.com/42424242/ ftp://youtu.be/zzzzzzzz");
    const QList<VideoLinkInfo> links = extractVideoLinks(text);
    std::vector<std::string> described;
    for (const VideoLinkInfo &link : links)
        described.push_back(describe(link));
    EXPECT_EQ(described, (std::vector<std::string>{vimeo("42424242"), yt("dQw4w9WgXcQ"), dm("x8abc12")}));

    // Only the first URL counts for parseVideoLink.
    EXPECT_EQ(describe(parseVideoLink(text)), "none");
}

} // namespace

namespace {

// Reads one whole address rather than searching in text; blanks around it are allowed.
TEST(YoutubeVideoId, ReadsWatchEmbedAndShortLinks) {
    // The second text is the expected id, with "-" for none. The segment after "embed" counts
    // wherever it stands in the path, so "/v/embed/abc/def" gives "abc". The word must be in the
    // path: in "v=&x=embed" it is only a parameter value.
    const std::pair<const char *, const char *> cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"  https://YOUTUBE.com/watch?t=4&v=abc ", "abc"}, // no length rule here
        {"https://m.youtube.com/watch?v=Ab_Cd-1", "Ab_Cd-1"},
        {"https://www.youtube-nocookie.com/embed/xyz123?rel=0", "-"}, // not the main domain
        {"https://www.youtube.com/embed/dQw4w9WgXcQ?feature=oembed", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/v/embed/abc/def", "abc"},
        {"https://www.youtube.com/watch/?v=abc", "-"}, // the path is not exactly /watch
        {"https://www.youtube.com/watch?v=", "-"},
        {"https://www.youtube.com/watch?v=&x=embed", "-"},
        {"https://www.youtube.com/embed", "-"},
        {"https://www.youtube.com/embed/", "-"},
        {"https://youtu.be/dQw4w9WgXcQ?t=10", "dQw4w9WgXcQ"},
        {"https://youtu.be/", "-"},
        {"https://vimeo.com/123456", "-"},
        {"pas une adresse", "-"},
        {"", "-"},
        // Only letters, digits, "-" and "_" make an id: nothing may reshape the URLs built from it.
        {"https://youtu.be/abc%22%20onerror%3D", "-"},
        {"https://www.youtube.com/watch?v=abc/../../x", "-"},
        {"https://www.youtube.com/watch?v=abc%26list%3Dx", "-"},
        {"https://www.youtube.com/embed/abc%3Fx", "-"},
        {"https://youtu.be/d%C3%A9j%C3%A0", "-"},
    };
    for (const auto &[url, id] : cases)
        EXPECT_EQ(youtubeVideoId(QString::fromUtf8(url)).value_or("-").toStdString(), id) << url;
}

// An id found both in a player and in a link is listed once, at the place of the player.
TEST(ExtractYoutubeIds, PlayersFirstThenLinksEachOnce) {
    const QString html = QStringLiteral(
        "<p>Voir https://youtu.be/LinkAAAA et <a href=\"https://www.youtube.com/watch?v=Player11\">le "
        "lecteur</a>.</p>"
        "<IFRAME width=560 SRC='https://www.youtube.com/embed/Player11?feature=oembed'></IFRAME>"
        "<iframe data-src=\"https://youtu.be/LazySrc1\" "
        "src=\"https://www.youtube.com/embed/Player22\"></iframe>"
        "<iframe src=\"https://player.vimeo.com/video/123\"></iframe><iframe src=\"\"></iframe>"
        "<iframe src=\"https://www.youtube.com/embed/x%22y\"></iframe>"
        "<p>Trop court : https://youtu.be/abcde ; autre site : https://www.youtube.fr/watch?v=abcdefgh ; "
        "casse : HTTP://WWW.YOUTUBE.COM/WATCH?V=UpperCase1 ; entité : "
        "https://www.youtube.com/watch?v=Amp12345&amp;t=3</p>");
    // Player11 and Player22 come from the src of the iframes, whatever the case or quotes of the
    // markup. The other four follow in text order. LazySrc1 stands in a data-src, which makes it
    // no player, yet its address is still found as a link. Amp12345 ends at the escaped ampersand.
    // The 5-character id, the youtube.fr address and the id with an escaped quote give nothing.
    EXPECT_EQ(extractYoutubeIds(html),
              QStringList({"Player11", "Player22", "LinkAAAA", "LazySrc1", "UpperCase1", "Amp12345"}));
    EXPECT_TRUE(extractYoutubeIds(QString()).isEmpty());
}

TEST(YoutubeAddresses, ThumbnailAndMobileWatchPage) {
    EXPECT_EQ(youtubeThumbnailUrl("abc_12"), "https://img.youtube.com/vi/abc_12/hqdefault.jpg");
    EXPECT_EQ(youtubeWatchUrl("abc_12"), "https://m.youtube.com/watch?v=abc_12");
    // Replaces the origin for the whole process, and links made by parseVideoLink follow it as
    // well, since their thumbnail address is built on the same origin.
    setYoutubeThumbnailOriginForTesting("http://127.0.0.1:8787");
    EXPECT_EQ(youtubeThumbnailUrl("abc_12"), "http://127.0.0.1:8787/vi/abc_12/hqdefault.jpg");
    EXPECT_EQ(parseVideoLink("https://youtu.be/abcdefg")->thumbnailUrl(),
              "http://127.0.0.1:8787/vi/abcdefg/hqdefault.jpg");
    // An empty origin brings the public host back. Without this step, tests that run later in the
    // same process would still get the local address in their thumbnails.
    setYoutubeThumbnailOriginForTesting({});
    EXPECT_EQ(youtubeThumbnailUrl("abc_12"), "https://img.youtube.com/vi/abc_12/hqdefault.jpg");
}

} // namespace
