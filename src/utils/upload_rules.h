#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

/// What the client lets leave the member's machine: each upload is checked by its first bytes and
/// its size before anything is sent, so a wrong pick (a document, a film for a voice message) fails
/// at once in French instead of after a long upload.
namespace UploadRules {

enum class Kind { Image, Audio, Video };

/// The largest image a post, a message, a profile or a server takes.
constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
/// The largest voice message.
constexpr qint64 kMaxAudioBytes = 20 * 1024 * 1024;
/// The largest video file.
constexpr qint64 kMaxVideoBytes = 64 * 1024 * 1024;

/// The largest file of that kind.
constexpr qint64 maxBytes(Kind kind) {
    return kind == Kind::Image ? kMaxImageBytes : kind == Kind::Audio ? kMaxAudioBytes : kMaxVideoBytes;
}

/// How many first bytes the checks read.
constexpr int kHeadBytes = 16;

/// True for the first bytes of a JPEG, PNG, GIF or WebP image.
bool looksLikeImage(const QByteArray &head);
/// True for the first bytes of a WAV, Ogg, MP3 or MPEG-4 sound.
bool looksLikeAudio(const QByteArray &head);
/// True for the first bytes of an MPEG-4, QuickTime, WebM or Matroska video.
bool looksLikeVideo(const QByteArray &head);

/// What stops the file from being uploaded as `kind`, in French; empty when it may go. Opens and
/// reads the file: call it off the window's thread (or through `check`).
QString problem(const QString &filePath, Kind kind);
/// `problem` on a worker thread; throws AppError with it.
QCoro::Task<> check(QString filePath, Kind kind);

} // namespace UploadRules
