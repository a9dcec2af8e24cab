#pragma once

#include <QString>

/// The result of a channel voice-recording or video upload.
struct UploadedChannelFile {
    /// The site's media attachment id; 0 when the reply named none.
    qint64 attachmentId = 0;
    /// The reply's `url`, trimmed, never blank: posted as the message's `audio_url` or `video_file_url`.
    QString url;

    bool operator==(const UploadedChannelFile &) const = default;
};
