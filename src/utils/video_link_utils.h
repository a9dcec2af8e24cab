#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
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
