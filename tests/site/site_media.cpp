#include "site_media.h"

#include "site_routes.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>

namespace {

struct Format {
    const char *writer;
    QByteArray contentType;
};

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
    const QColor from = QColor::fromRgb(palette[seed % 8]);
    const QColor to = QColor::fromRgb(palette[(seed / 8 + 3) % 8]);
    QImage image(size, QImage::Format_RGB32);
    const int span = std::max(1, size.width() + size.height() - 2);
    for (int y = 0; y < size.height(); ++y) {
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

} // namespace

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
    return QSize(1200, 675);
}

QByteArray siteMediaImage(const QString &path, QByteArray *contentType) {
    const std::optional<Format> format = formatOf(path);
    if (!format)
        return {};
    if (contentType)
        *contentType = format->contentType;
    static QHash<QString, QByteArray> made;
    const auto it = made.constFind(path);
    if (it != made.constEnd())
        return *it;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format->writer);
    writer.write(pictureFor(path, siteMediaSize(path)));
    made.insert(path, bytes);
    return bytes;
}

void registerMediaRoutes(StandInSite &site) {
    site.route("GET", QStringLiteral("/wp-content/(?:uploads|themes)/(.+\\.(?:jpe?g|png|webp|gif))"),
               [](const SiteRequest &request) {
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
        const QByteArray bytes = siteMediaImage(
            QStringLiteral("/vi/%1/hqdefault-480x360.jpg").arg(request.captures.value(0)), &contentType);
        return SiteReply::text(bytes, contentType);
    });
}
