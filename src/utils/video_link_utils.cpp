/*
 * Finds video links of three services and reduces each to an id. `parseVideoLink` takes the first
 * web address in a text, cuts trailing punctuation, picks the service by host and rebuilds
 * canonical URLs from the id its helper finds; `extractVideoLinks` repeats this for each address.
 * HTML takes another path: `extractYoutubeIds` reads iframe sources through `youtubeVideoId`,
 * which has its own path rules, then looks for watch links. The thumbnail origin is the only state
 * that can change.
 */
#include "utils/video_link_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Host tests by role: containment unless noted.
const QString kYoutubeShortDomain = QStringLiteral("youtu.be");
const QString kYoutubeDomain = QStringLiteral("youtube.com");
const QString kDailymotionDomain = QStringLiteral("dailymotion.com");
const QString kDailymotionShortHost = QStringLiteral("dai.ly"); // tested by equality
const QString kVimeoDomain = QStringLiteral("vimeo.com");

// Hosts of the canonical URLs.
const QString kYoutubeWebHost = QStringLiteral("www.youtube.com");
const QString kYoutubeImageOrigin = QStringLiteral("https://img.youtube.com");
const QString kYoutubeMobileHost = QStringLiteral("m.youtube.com");
const QString kDailymotionWebHost = QStringLiteral("www.dailymotion.com");
const QString kVimeoWebHost = QStringLiteral("vimeo.com");

/// The ids both services hand out are made of these characters. Anything else is refused so that a
/// pasted text cannot reshape the watch or thumbnail URL built from the id.
bool isPlainVideoId(const QString &id) {
    // The "+" also refuses an empty id, which `youtubeVideoId` counts on for a path such as
    // "/embed/".
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(id).hasMatch();
}

/// Path segments as a URI parser gives them: the leading "/" dropped, split on "/", each segment
/// percent-decoded, empty segments kept (an empty path has none).
QStringList pathSegments(const QUrl &uri) {
    // The path is split while still encoded, so a "%2F" cannot act as a separator: "a%2Fb" stays
    // one segment, decoded to "a/b", which the id test then refuses.
    QString path = uri.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    return segments;
}

// Drops a title appended to the id: "x7abc_some-title" gives "x7abc".
QString beforeUnderscore(const QString &segment) {
    const qsizetype cut = segment.indexOf(QLatin1Char('_'));
    return cut < 0 ? segment : segment.left(cut);
}

// The first source present settles the answer, even if the caller then refuses its value. On the
// main host, "/embed/abcdef?v=x" yields "x", which is too short, and the embed segment is not
// tried.
std::optional<QString> youtubeId(const QUrl &uri, const QString &host, const QStringList &segments) {
    if (host.contains(kYoutubeShortDomain) && !segments.isEmpty())
        return segments.first();
    const QUrlQuery query(uri);
    if (query.hasQueryItem(QStringLiteral("v")))
        return query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    const qsizetype embed = segments.indexOf(QStringLiteral("embed"));
    if (embed >= 0) {
        if (embed + 1 >= segments.size())
            return std::nullopt;
        return segments.at(embed + 1);
    }
    // "/shorts/abc123" splits into "shorts" and "abc123", so the id is at position 1.
    if (segments.contains(QStringLiteral("shorts")) && segments.size() >= 2)
        return segments.at(1);
    return std::nullopt;
}

std::optional<QString> dailymotionId(const QString &host, const QStringList &segments) {
    if (host == kDailymotionShortHost && !segments.isEmpty())
        return segments.first();
    const qsizetype video = segments.indexOf(QStringLiteral("video"));
    if (video >= 0) {
        if (video + 1 >= segments.size())
            return std::nullopt;
        return beforeUnderscore(segments.at(video + 1));
    }
    // "/embed/video/x7abc" was already settled by the "video" branch; the paths left here give
    // their third segment.
    if (segments.contains(QStringLiteral("embed")) && segments.size() >= 3)
        return beforeUnderscore(segments.at(2));
    return std::nullopt;
}

std::optional<QString> vimeoId(const QStringList &segments) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The last non-empty segment alone decides. "/channels/staff/12345/" gives "12345" despite the
    // final slash, while "/12345/abc" gives nothing.
    for (qsizetype i = segments.size() - 1; i >= 0; --i) {
        if (segments.at(i).isEmpty())
            continue;
        if (digits.match(segments.at(i)).hasMatch())
            return segments.at(i);
        return std::nullopt;
    }
    return std::nullopt;
}

// Read each time a thumbnail URL is built, so a changed origin applies from the next one.
QString &thumbnailOrigin() {
    static QString origin = kYoutubeImageOrigin;
    return origin;
}

} // namespace

// The pattern also stops at angle brackets and quotes, so an address inside markup ends where its
// attribute or text does. Other punctuation is let through and left to
// `trailingPunctuationPattern`.
const QRegularExpression &urlInTextPattern() {
    // The blanks are spelled out to take in the Unicode ones too: French text puts a no-break space
    // before "!" or ":", and a link followed by one must end there as it does before a plain space.
    static const QRegularExpression pattern(
        QStringLiteral("https?://[^\\t\\n\\x{000B}\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}"
                       "\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}<>\"']+"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Takes a whole run at the end, so "/123)." becomes "/123"; dots and commas inside the address
// stay.
const QRegularExpression &trailingPunctuationPattern() {
    static const QRegularExpression pattern(QStringLiteral("[),.]+$"));
    return pattern;
}

std::optional<VideoLinkInfo> parseVideoLink(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = urlInTextPattern().match(trimmed);
    // Without a match the whole text is tried, but an address typed without its scheme is still
    // refused below.
    QString candidate = match.hasMatch() ? match.captured(0) : trimmed;
    candidate.remove(trailingPunctuationPattern());

    const QUrl uri(candidate);
    if (!uri.isValid() || uri.scheme().isEmpty())
        return std::nullopt;
    const QString host = uri.host().toLower();
    const QStringList segments = pathSegments(uri);

    if (host.contains(kYoutubeShortDomain) || host.contains(kYoutubeDomain)) {
        const std::optional<QString> id = youtubeId(uri, host, segments);
        // The six-character minimum matches the one in the watch-link pattern of
        // `extractYoutubeIds`; `youtubeVideoId` sets none.
        if (!id || id->size() < 6 || !isPlainVideoId(*id))
            return std::nullopt;
        // Only the id survives from the pasted address: host, playlist or time fields are all
        // replaced by the canonical form.
        return VideoLinkInfo(QStringLiteral("youtube"),
                             QStringLiteral("https://%1/watch?v=%2").arg(kYoutubeWebHost, *id),
                             youtubeThumbnailUrl(*id));
    }
    if (host.contains(kDailymotionDomain) || host == kDailymotionShortHost) {
        const std::optional<QString> id = dailymotionId(host, segments);
        if (!id || id->isEmpty() || !isPlainVideoId(*id))
            return std::nullopt;
        return VideoLinkInfo(QStringLiteral("dailymotion"),
                             QStringLiteral("https://%1/video/%2").arg(kDailymotionWebHost, *id),
                             QStringLiteral("https://%1/thumbnail/video/%2").arg(kDailymotionWebHost, *id));
    }
    if (host.contains(kVimeoDomain)) {
        // `vimeoId` returns digits only, so no character test follows.
        const std::optional<QString> id = vimeoId(segments);
        if (!id)
            return std::nullopt;
        // No thumbnail is derived for this service; whoever shows the link must cope without one.
        return VideoLinkInfo(QStringLiteral("vimeo"), QStringLiteral("https://%1/%2").arg(kVimeoWebHost, *id),
                             std::nullopt);
    }
    return std::nullopt;
}

QList<VideoLinkInfo> extractVideoLinks(const QString &text) {
    QList<VideoLinkInfo> links;
    QSet<QString> seen;
    auto matches = urlInTextPattern().globalMatch(text);
    while (matches.hasNext()) {
        const std::optional<VideoLinkInfo> link = parseVideoLink(matches.next().captured(0));
        // The canonical URL is the key, so a short link and a watch link to the same id count
        // once, at the place of the first.
        if (!link || seen.contains(link->url()))
            continue;
        seen.insert(link->url());
        links.append(*link);
    }
    return links;
}

std::optional<QString> youtubeVideoId(const QString &url) {
    // No scheme is required, unlike in `parseVideoLink`: an iframe source starting with "//" still
    // has a host.
    const QUrl uri(url.trimmed());
    if (!uri.isValid())
        return std::nullopt;
    const QString host = uri.host().toLower();
    const QStringList segments = pathSegments(uri);
    std::optional<QString> id;
    if (host.contains(kYoutubeDomain)) {
        const QUrlQuery query(uri);
        const QString v = query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
        const qsizetype embed = segments.indexOf(QStringLiteral("embed"));
        // The `v` field counts only on the exact path "/watch". "/embed/abcdef?v=x" therefore
        // gives "abcdef" here, where `youtubeId` would give "x".
        if (uri.path() == QLatin1String("/watch") && !v.isEmpty())
            id = v;
        else if (embed >= 0 && embed + 1 < segments.size())
            id = segments.at(embed + 1);
    } else if (host.contains(kYoutubeShortDomain) && !segments.isEmpty()) {
        id = segments.first();
    }
    if (!id || !isPlainVideoId(*id))
        return std::nullopt;
    return id;
}

QStringList extractYoutubeIds(const QString &html) {
    // The attributes before the source are looked through for 1024 characters at most: unbounded,
    // each unclosed <iframe was searched to the end of the body.
    static const QRegularExpression iframeSource(QStringLiteral(R"(<iframe[^>]{0,1024}src=(["'])([^"']+)\1)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression watchLink(
        QStringLiteral(R"(https?://(?:www\.)?(?:youtube\.com/watch\?v=|youtu\.be/)([A-Za-z0-9_-]{6,}))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList ids;
    QSet<QString> seen; // a body of thousands of players must not compare each with all before it
    // Players are collected before links, so the result is not in page order; an id found both
    // ways keeps its place among the players.
    auto players = iframeSource.globalMatch(html);
    while (players.hasNext()) {
        // Group 1 is the opening quote, group 2 the source between the quotes.
        const std::optional<QString> id = youtubeVideoId(players.next().captured(2));
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    }
    auto links = watchLink.globalMatch(html);
    while (links.hasNext()) {
        // The pattern admits only id characters, six or more, so the id needs no further test.
        const QString id = links.next().captured(1);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

// The id is inserted as given; `parseVideoLink` tests it before calling.
QString youtubeThumbnailUrl(const QString &id) {
    return QStringLiteral("%1/vi/%2/hqdefault.jpg").arg(thumbnailOrigin(), id);
}

QString youtubeWatchUrl(const QString &id) {
    return QStringLiteral("https://%1/watch?v=%2").arg(kYoutubeMobileHost, id);
}

void setYoutubeThumbnailOriginForTesting(const QString &origin) {
    // An empty origin restores the default.
    thumbnailOrigin() = origin.isEmpty() ? kYoutubeImageOrigin : origin;
}
