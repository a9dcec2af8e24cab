/*
 * Draws the site's pictures in memory, so that it needs no image files: the path alone decides
 * format, size and colours. siteMediaImage takes the format from the suffix and the size from
 * siteMediaSize, draws a rating badge or else a two-colour blend, and keeps the encoded bytes for
 * the next request. The routes at the end serve the result for uploads, theme files and video
 * thumbnails.
 */
#include "site_media.h"

#include "site_routes.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

namespace {

struct Format {
    // Format name as QImageWriter expects it.
    const char *writer;
    QByteArray contentType;
};

// Works on what follows the last dot, in any case; a path without a dot is compared whole and so
// finds no format.
std::optional<Format> formatOf(const QString &path) {
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return Format{"jpeg", "image/jpeg"};
    if (suffix == QLatin1String("png"))
        return Format{"png", "image/png"};
    if (suffix == QLatin1String("webp"))
        return Format{"webp", "image/webp"};
    if (suffix == QLatin1String("gif"))
        return Format{"gif", "image/gif"};
    return std::nullopt;
}

// Two colours of the brand's palette, chosen by the path, in a diagonal blend.
QImage pictureFor(const QString &path, QSize size) {
    static const QRgb palette[] = {0xFFFC5F20, 0xFF442127, 0xFF0E2038, 0xFF163252,
                                   0xFFE04F12, 0xFFFFB68A, 0xFF5A3036, 0xFF1C3C5E};
    const size_t seed = qHash(path);
    // The last three bits of the seed pick one colour, the next three the other, shifted by 3.
    // Seed 13 gives entries 5 and (1 + 3) = 4; seed 3 gives entry 3 twice, a picture of one flat
    // colour.
    const QColor from = QColor::fromRgb(palette[seed % 8]);
    const QColor to = QColor::fromRgb(palette[(seed / 8 + 3) % 8]);
    QImage image(size, QImage::Format_RGB32);
    // The largest x + y is width + height - 2, so `t` runs from 0 in the top left corner to 1 in
    // the bottom right: 1873 for 1200 × 675. The lower bound of 1 avoids a division by zero for a
    // single pixel.
    const int span = std::max(1, size.width() + size.height() - 2);
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, which is what makes this cast fit.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double t = double(x + y) / span;
            line[x] = qRgb(int(from.red() + (to.red() - from.red()) * t),
                           int(from.green() + (to.green() - from.green()) * t),
                           int(from.blue() + (to.blue() - from.blue()) * t));
        }
    }
    return image;
}

// A digit drawn as the seven segments of a display: the stand-in runs without fonts.
void drawDigit(QPainter &painter, int digit, QRectF box) {
    static const unsigned char segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const qreal w = box.width(), h = box.height(), t = w / 5;
    const QRectF bars[7] = {
        {0, 0, w, t},             // top
        {w - t, 0, t, h / 2},     // top right
        {w - t, h / 2, t, h / 2}, // bottom right
        {0, h - t, w, t},         // bottom
        {0, h / 2, t, h / 2},     // bottom left
        {0, 0, t, h / 2},         // top left
        {0, (h - t) / 2, w, t},   // middle
    };
    // Bit i of the digit's entry switches bars[i] on, so the order of the bars and the table have
    // to be changed together. `digit` indexes the table directly and has to be 0 to 9.
    for (int i = 0; i < 7; ++i) {
        if (segments[digit] & (1 << i))
            painter.fillRect(bars[i].translated(box.topLeft()), Qt::white);
    }
}

// A rating badge ("/pegi/pegi-16…", "/pegi/7.png") shows its age as the real ones do, white figures
// on the age class's colour, so that a page showing the picture in place of the label still tells it.
std::optional<QImage> ratingPictureFor(const QString &path, QSize size) {
    // Takes one or two digits that end at a dash, a dot or the end of the path:
    // "/pegi/pegi-16.png" gives 16, while "/pegi/180.png" does not match and gets an ordinary
    // picture.
    static const QRegularExpression rating(QStringLiteral("/pegi/(?:pegi-)?(\\d{1,2})(?:[-.]|$)"));
    const QRegularExpressionMatch match = rating.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    const QString age = match.captured(1);
    const int years = age.toInt();
    QImage image(size, QImage::Format_RGB32);
    // Ages up to 7 take the first colour, 8 to 12 the second, and 16 or 18 the third.
    image.fill(years <= 7 ? QColor(0xFF4CAF50) : years <= 12 ? QColor(0xFFF39200) : QColor(0xFFD7191C));
    QPainter painter(&image);
    const qreal digitWidth = size.width() * 0.3, gap = size.width() * 0.06;
    // Centres the digits. On a 120-pixel badge a digit is 36 wide and the gap 7.2, so "16" takes
    // 79.2 and starts at 20.4.
    const qreal total = age.size() * digitWidth + (age.size() - 1) * gap;
    qreal x = (size.width() - total) / 2;
    for (const QChar c : age) {
        drawDigit(painter, c.digitValue(), QRectF(x, size.height() * 0.2, digitWidth, size.height() * 0.6));
        x += digitWidth + gap;
    }
    return image;
}

} // namespace

// The first rule that fits wins. A size in the name comes first, so "photo-300x200.jpg" is 300 ×
// 200 in whatever folder. An avatar such as "/avatars/a-96.png" is 96 square, or 192 without a
// number. Both patterns need a lower-case suffix.
QSize siteMediaSize(const QString &path) {
    static const QRegularExpression wordpressSize(QStringLiteral("-(\\d{2,4})x(\\d{2,4})\\.[a-z]+$"));
    static const QRegularExpression avatarSize(QStringLiteral("-(\\d{2,3})\\.[a-z]+$"));
    const QRegularExpressionMatch sized = wordpressSize.match(path);
    if (sized.hasMatch())
        return QSize(sized.captured(1).toInt(), sized.captured(2).toInt());
    if (path.contains(QLatin1String("/avatars/"))) {
        const QRegularExpressionMatch avatar = avatarSize.match(path);
        const int side = avatar.hasMatch() ? avatar.captured(1).toInt() : 192;
        return QSize(side, side);
    }
    if (path.contains(QLatin1String("/banners/")))
        return QSize(1200, 360);
    if (path.contains(QLatin1String("/pegi/")))
        return QSize(120, 120);
    return QSize(1200, 675);
}

// Gives empty bytes for an unknown suffix or when encoding fails, so callers have to test for that
// before serving.
QByteArray siteMediaImage(const QString &path, QByteArray *contentType) {
    const std::optional<Format> format = formatOf(path);
    if (!format)
        return {};
    // Set before the cache lookup, so a picture served from the cache gets its type too.
    if (contentType)
        *contentType = format->contentType;
    // Shared by all callers and kept until the program ends.
    static QHash<QString, QByteArray> made;
    const auto it = made.constFind(path);
    if (it != made.constEnd())
        return *it;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A format Qt has no writer for leaves `bytes` empty, and that empty result is cached as well.
    QImageWriter writer(&buffer, format->writer);
    const QSize size = siteMediaSize(path);
    writer.write(ratingPictureFor(path, size).value_or(pictureFor(path, size)));
    made.insert(path, bytes);
    return bytes;
}

void registerMediaRoutes(StandInSite &site) {
    site.route("GET", QStringLiteral("/wp-content/(?:uploads|themes)/(.+\\.(?:jpe?g|png|webp|gif))"),
               [](const SiteRequest &request) {
                   // Tested before drawing, so that a marked path answers 404 although a picture
                   // could be made for it.
                   if (request.path.contains(QLatin1String(kMissingImageMark)))
                       return SiteReply::html("<h1>404</h1>", 404);
                   QByteArray contentType;
                   const QByteArray bytes = siteMediaImage(request.path, &contentType);
                   if (bytes.isEmpty())
                       return SiteReply::html("<h1>404</h1>", 404);
                   return SiteReply::text(bytes, contentType);
               });
    site.route("GET", QStringLiteral("/vi/([A-Za-z0-9_-]+)/hqdefault\\.jpg"), [](const SiteRequest &request) {
        QByteArray contentType;
        // The path is made up for the drawing: its "-480x360" makes siteMediaSize return that
        // size, and the video id in it feeds the choice of colours.
        const QByteArray bytes = siteMediaImage(
            QStringLiteral("/vi/%1/hqdefault-480x360.jpg").arg(request.captures.value(0)), &contentType);
        return SiteReply::text(bytes, contentType);
    });
}
