#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

/// A recognised link to a YouTube, Dailymotion or Vimeo video. Two links name the same video when
/// their `url` texts are equal.
class VideoLinkInfo {
public:
    VideoLinkInfo(QString provider, QString url, std::optional<QString> thumbnailUrl)
        : m_provider(std::move(provider)), m_url(std::move(url)), m_thumbnailUrl(std::move(thumbnailUrl)) {}

    /// "youtube", "dailymotion" or "vimeo".
    const QString &provider() const { return m_provider; }
    /// The video's canonical watch URL.
    const QString &url() const { return m_url; }
    /// The preview image URL; none for Vimeo.
    const std::optional<QString> &thumbnailUrl() const { return m_thumbnailUrl; }

private:
    QString m_provider;
    QString m_url;
    std::optional<QString> m_thumbnailUrl;
};

/// The video link of a URL or of the first URL in a text; none for anything else. Never fails.
std::optional<VideoLinkInfo> parseVideoLink(const QString &text);

/// Every distinct video link of a message text, in order of first appearance.
QList<VideoLinkInfo> extractVideoLinks(const QString &text);

/// The URL-in-text pattern shared with the message link spans: http(s)://, then no blank, <, >, " or '.
const QRegularExpression &urlInTextPattern();
/// Matches the run of ")", "," and "." that ends a candidate URL.
const QRegularExpression &trailingPunctuationPattern();

/// The YouTube video id of a URL: the `v` query value of a main-domain "/watch", else the segment
/// after the first "embed" of a main-domain path, else the first path segment on the short-link
/// domain. An id counts only when made of letters, digits, "-" and "_"; none for anything else.
std::optional<QString> youtubeVideoId(const QString &url);

/// The YouTube ids of an article body (the raw HTML), each once, in order of first sight: first
/// those of the iframe players, then those of watch and short links anywhere in the text (ids of at
/// least 6 characters).
QStringList extractYoutubeIds(const QString &html);

/// The video's thumbnail image ("/vi/<id>/hqdefault.jpg" on the service's image host).
QString youtubeThumbnailUrl(const QString &id);
/// The video's watch page on the service's mobile site.
QString youtubeWatchUrl(const QString &id);
/// Serves thumbnails from another origin ("http://127.0.0.1:port"), so that no test leaves the
/// machine; an empty text restores the service's image host.
void setYoutubeThumbnailOriginForTesting(const QString &origin);
