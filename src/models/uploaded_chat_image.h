#pragma once

#include <QString>

/// The result of a chat image upload to the site's media library.
struct UploadedChatImage {
    /// The site's media attachment id; 0 when the reply named none.
    qint64 attachmentId = 0;
    /// The reply's `url`, trimmed, as the site gave it: the composer sends this one with the message.
    QString rawUrl;
    /// `rawUrl` rewritten for display (local-development origin to the configured origin).
    QString url;

    bool operator==(const UploadedChatImage &) const = default;
};
