/*
 * Judges a file by its first bytes and its size, never by its extension. `check` hands `problem`
 * to a background worker and throws the text it returns, if there is one. `problem` tests content
 * before size, so a file of the wrong kind is reported as such even when it is also too large.
 */
#include "utils/upload_rules.h"

#include "utils/app_error.h"
#include "utils/background_work.h"
#include "utils/multipart_form.h"

#include <QCoroFuture>
#include <QFile>

namespace UploadRules {

namespace {

/// An ISO media file (MP4, M4A, MOV, 3GP): a box of type ftyp first.
bool isIsoMedia(const QByteArray &head) {
    // The first four bytes are the box's length, so the type sits at offset 4. M4A sound and MP4
    // film share this mark, which is why both the audio and the video test accept it.
    return head.size() >= 12 && head.mid(4, 4) == "ftyp";
}

bool isRiff(const QByteArray &head, const char *form) {
    // Bytes 4 to 7 hold a length that varies from file to file, so they are skipped.
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == form;
}

} // namespace

bool looksLikeImage(const QByteArray &head) {
    return head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG\r\n\x1A\n") ||
           head.startsWith("GIF87a") || head.startsWith("GIF89a") || isRiff(head, "WEBP");
}

bool looksLikeAudio(const QByteArray &head) {
    // An MPEG frame starts with eleven set bits. 0xFB passes, as 0xFB & 0xE0 is 0xE0; a JPEG's
    // 0xD8 gives 0xC0 and fails. The casts matter where `char` is signed.
    const bool mpegFrame = head.size() >= 2 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0;
    return isRiff(head, "WAVE") || head.startsWith("OggS") || head.startsWith("ID3") || mpegFrame ||
           isIsoMedia(head);
}

bool looksLikeVideo(const QByteArray &head) {
    return isIsoMedia(head) || head.startsWith("\x1A\x45\xDF\xA3");
}

QString problem(const QString &filePath, Kind kind) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Fichier illisible : %1").arg(uploadFileName(filePath));
    const qint64 size = file.size();
    const QByteArray head = file.read(kHeadBytes);
    switch (kind) {
    case Kind::Image:
        // Only images get a text of their own for an empty file; an empty sound or video has no
        // first bytes and fails the content test.
        if (size == 0)
            return QStringLiteral("Fichier image vide.");
        if (!looksLikeImage(head))
            return QStringLiteral("Ce fichier n’est pas une image.");
        if (size > kMaxImageBytes)
            return QStringLiteral("Image trop volumineuse (10 Mo au plus).");
        break;
    case Kind::Audio:
        if (!looksLikeAudio(head))
            return QStringLiteral("Ce fichier n’est pas un enregistrement audio.");
        if (size > kMaxAudioBytes)
            return QStringLiteral("Enregistrement trop volumineux (20 Mo au plus).");
        break;
    case Kind::Video:
        if (!looksLikeVideo(head))
            return QStringLiteral("Ce fichier n’est pas une vidéo.");
        if (size > kMaxVideoBytes)
            return QStringLiteral("Vidéo trop volumineuse (64 Mo au plus).");
        break;
    }
    return {};
}

// The path is taken by value so that the coroutine keeps it while suspended; the worker has its
// own copy.
QCoro::Task<> check(QString filePath, Kind kind) {
    // A file on a slow or network disk must not stall the window while it opens. (The future is
    // named: GCC 12 destroys a temporary of a co_await expression twice.)
    const QFuture<QString> work = BackgroundWork::run([filePath, kind] { return problem(filePath, kind); });
    const QString found = co_await work;
    if (!found.isEmpty())
        throw AppError(found);
}

} // namespace UploadRules
