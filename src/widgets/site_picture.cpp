/*
 * Loads a web picture at about the size it is shown and paints it with rounded corners. Changes to
 * the item lead to reload, which turns its size into a stepped box and asks the shared store for
 * that picture; the store downloads, decodes on the thread pool and answers on its own thread,
 * where setResult takes the image for paint. Two counters of identity guard this path:
 * m_requestKey stops the same request from being made again, and m_generation discards answers to
 * requests that have been replaced. The store's tables have no lock, so pool tasks must work on
 * captured copies and leave the tables alone.
 */
#include "widgets/site_picture.h"

#include "utils/link_rules.h"

#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>
#include <QRunnable>
#include <QThreadPool>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Both limits are costs in bytes. QCache drops the least recently used entries to stay within
// them, and deletes at once an entry that costs more than the whole limit.
constexpr qsizetype kDownloadCacheBytes = 48 * 1024 * 1024;
constexpr qsizetype kDecodedCacheBytes = 96 * 1024 * 1024;
/// Decoded sizes go up in steps, so that a resize does not decode again at every pixel.
constexpr int kSizeStep = 64;

// The value is part of the cache keys, since the same box gives different decoded sizes for
// different fits.
enum class Fit { Cover, Contain, Width };

struct Decoded {
    QImage image;
    QSize original;
};

// Rounds up to a multiple of 64, so the decoded picture is not smaller than asked: 64 stays 64, 65
// and 100 become 128. Zero or less gives 0.
int steppedUp(qreal pixels) {
    return pixels <= 0 ? 0 : int(std::ceil(pixels / kSizeStep)) * kSizeStep;
}

/// Decodes a picture no larger than `box` asks (device pixels); never enlarges it.
Decoded decode(const QByteArray &bytes, QSize box, Fit fit) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    // When the format does not tell its size before decoding, no scale can be worked out and the
    // picture is read at full size.
    if (original.isValid() && !original.isEmpty() && box.width() > 0) {
        // For a picture of 1000x500 and a box of 256x256, the scales are 0.256 and 0.512: Cover
        // decodes 512x256 and Contain 256x128. A box height of 0 leaves the width alone to decide.
        const double byWidth = double(box.width()) / original.width();
        const double byHeight = box.height() > 0 ? double(box.height()) / original.height() : byWidth;
        double scale = byWidth;
        if (fit == Fit::Cover)
            scale = std::max(byWidth, byHeight);
        else if (fit == Fit::Contain)
            scale = std::min(byWidth, byHeight);
        if (scale < 1) {
            // A very thin picture could round to a side of 0: 4000x1 at 0.1 would be 400x0, so
            // each side is kept at 1 or more.
            reader.setScaledSize(QSize(std::max(1, int(std::lround(original.width() * scale))),
                                       std::max(1, int(std::lround(original.height() * scale)))));
        }
    }
    Decoded decoded;
    decoded.image = reader.read();
    // This can be a real size even when the read failed; callers tell failure by the null image.
    decoded.original = original.isValid() ? original : decoded.image.size();
    return decoded;
}

/// The process-wide store of downloads and decoded pictures, with the requests under way, so that
/// pictures asked for twice are fetched and decoded once.
class PictureStore : public QObject {
public:
    using Done = std::function<void(const Decoded &)>;

    static PictureStore &instance() {
        // Never destroyed: decoding threads may still post to it while the program ends.
        static PictureStore *store = new PictureStore;
        return *store;
    }

    // On a cached picture, done runs before this returns, so the caller must have its own state
    // ready first. Otherwise it runs later from finish, with a null image on failure.
    void fetch(QNetworkAccessManager *network, const QUrl &url, QSize box, Fit fit, Done done) {
        const QString key = QStringLiteral("%1|%2x%3|%4")
                                .arg(url.toString())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(int(fit));
        if (const Decoded *known = m_decoded.object(key)) {
            done(*known);
            return;
        }
        // An entry here means that this size is already on its way; later callers join its list
        // and finish answers them together.
        auto waiting = m_decoding.find(key);
        if (waiting != m_decoding.end()) {
            waiting->append(std::move(done));
            return;
        }
        m_decoding.insert(key, {std::move(done)});
        // The bytes are lent for the length of this call, so the pool task captures its own copy,
        // which shares the data.
        download(network, url, [this, key, box, fit](const QByteArray *bytes) {
            if (!bytes) {
                finish(key, Decoded());
                return;
            }
            QThreadPool::globalInstance()->start(QRunnable::create([this, key, data = *bytes, box, fit] {
                Decoded decoded = decode(data, box, fit);
                // The queued call brings the result back to the store's thread, where the caches
                // and waiting lists are used.
                QMetaObject::invokeMethod(
                    this, [this, key, decoded = std::move(decoded)] { finish(key, decoded); },
                    Qt::QueuedConnection);
            }));
        });
    }

    // Loads under way are left alone and fill the caches again when they end.
    void clear() {
        m_downloads.clear();
        m_decoded.clear();
    }

private:
    using Downloaded = std::function<void(const QByteArray *)>;

    PictureStore() {
        m_downloads.setMaxCost(kDownloadCacheBytes);
        m_decoded.setMaxCost(kDecodedCacheBytes);
    }

    // Keyed by the address without box or fit: one picture wanted at 128 and at 256 pixels is
    // decoded twice but downloaded once.
    void download(QNetworkAccessManager *network, const QUrl &url, Downloaded done) {
        const QString key = url.toString();
        if (const QByteArray *known = m_downloads.object(key)) {
            done(known);
            return;
        }
        auto waiting = m_downloading.find(key);
        if (waiting != m_downloading.end()) {
            waiting->append(std::move(done));
            return;
        }
        m_downloading.insert(key, {std::move(done)});
        QNetworkReply *reply = network->get(QNetworkRequest(url));
        connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
            reply->deleteLater();
            // The list leaves the table before any waiter runs, so a waiter that asks for the same
            // address again does not alter the list being walked.
            const QList<Downloaded> waiters = m_downloading.take(key);
            // Nothing is stored for a failed download, so a later request goes to the network
            // again.
            if (reply->error() != QNetworkReply::NoError) {
                for (const Downloaded &waiter : waiters)
                    waiter(nullptr);
                return;
            }
            const QByteArray bytes = reply->readAll();
            m_downloads.insert(key, new QByteArray(bytes), bytes.size());
            // The waiters get the local bytes, not the cached ones, because the cache may already
            // have deleted an entry too large for it.
            for (const Downloaded &waiter : waiters)
                waiter(&bytes);
        });
    }

    // Ends one decoding request. A null image is passed on but not cached, and the waiters get the
    // given picture whether or not the cache kept it.
    void finish(const QString &key, const Decoded &decoded) {
        if (!decoded.image.isNull())
            m_decoded.insert(key, new Decoded(decoded), decoded.image.sizeInBytes());
        const QList<Done> waiters = m_decoding.take(key);
        for (const Done &waiter : waiters)
            waiter(decoded);
    }

    QCache<QString, QByteArray> m_downloads;
    QCache<QString, Decoded> m_decoded;
    QHash<QString, QList<Downloaded>> m_downloading;
    QHash<QString, QList<Done>> m_decoding;
};

// Builds the outline clockwise from the top left, with one radius for the upper corners and one
// for the lower. Each is held to half the shorter side, so the arcs cannot overlap: in 200x100, a
// radius of 80 becomes 50. A radius of 0 leaves square corners.
QPainterPath roundedRect(const QRectF &r, qreal top, qreal bottom) {
    top = std::clamp<qreal>(top, 0, std::min(r.width(), r.height()) / 2);
    bottom = std::clamp<qreal>(bottom, 0, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

SitePicture::SitePicture(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

SitePicture::~SitePicture() = default;

void SitePicture::setSource(const QString &source) {
    if (source == m_source)
        return;
    m_source = source;
    // Forgetting the key lets reload ask afresh, even after an error, and the new generation makes
    // a late answer for the old source count for nothing.
    m_requestKey.clear();
    ++m_generation;
    emit sourceChanged();
    setResult(Null, QImage(), QSize()); // another picture: nothing of the old one stays on screen
    reload();
}

void SitePicture::setCover(bool cover) {
    if (cover == m_cover)
        return;
    m_cover = cover;
    emit layoutChanged();
    // With natural height the fit is Width either way, so the key is unchanged and reload asks for
    // nothing.
    reload();
    update();
}

void SitePicture::setTopRadius(qreal radius) {
    // qFuzzyCompare compares relative to the values and is of no use against 0, a common radius;
    // adding 1 to both sides avoids that.
    if (qFuzzyCompare(radius + 1, m_topRadius + 1))
        return;
    m_topRadius = radius;
    emit layoutChanged();
    update();
}

void SitePicture::setBottomRadius(qreal radius) {
    if (qFuzzyCompare(radius + 1, m_bottomRadius + 1))
        return;
    m_bottomRadius = radius;
    emit layoutChanged();
    update();
}

void SitePicture::setNaturalHeight(bool natural) {
    if (natural == m_naturalHeight)
        return;
    m_naturalHeight = natural;
    emit layoutChanged();
    reload();
    update();
}

void SitePicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no other decoding. Most small resizes end in reload too, where the stepped
    // box gives the same key.
    if (newGeometry.size() != oldGeometry.size())
        reload();
}

void SitePicture::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickPaintedItem::itemChange(change, value);
    // Both the window and its pixel ratio go into the request, so reload runs when either changes.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        reload();
}

void SitePicture::componentComplete() {
    QQuickPaintedItem::componentComplete();
    // Properties set while the component was being created had their reload turned away, so this
    // call makes up for them.
    reload();
}

void SitePicture::reload() {
    if (!isComponentComplete())
        return;
    const QString address = LinkRules::webImageAddress(m_source);
    // The generation moves on here as well, or a request still under way could bring a picture
    // back after the address is gone.
    if (address.isEmpty()) {
        m_requestKey.clear();
        ++m_generation;
        setResult(Null, QImage(), QSize());
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    // Natural height needs no height yet, since the width alone sets the scale. A picture that is
    // already shown is kept while the item has no usable box.
    if (width() <= 0 || (!m_naturalHeight && height() <= 0) || !window() || !network) {
        if (m_status != Ready)
            setResult(Loading, QImage(), m_pictureSize);
        return; // until the picture has a box in a window
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    // An item of 150x90 at a ratio of 2 needs 300x180 device pixels and asks for 320x192. Widened
    // to 155 it needs 310, which is still 320, so the key below stays the same.
    const QSize box(steppedUp(width() * ratio), m_naturalHeight ? 0 : steppedUp(height() * ratio));
    const Fit fit = m_naturalHeight ? Fit::Width : m_cover ? Fit::Cover : Fit::Contain;
    const QString key =
        QStringLiteral("%1|%2x%3|%4").arg(address).arg(box.width()).arg(box.height()).arg(int(fit));
    if (key == m_requestKey)
        return;
    // A failure is the address's, not the box's: a new size does not ask again (a view whose size
    // follows the failure would otherwise go round between the two).
    if (m_status == Error && m_requestKey.startsWith(address + QLatin1Char('|')))
        return;
    // Key, generation and the Loading status are set before the fetch, because a cached picture is
    // delivered during that call and Loading would otherwise overwrite it.
    m_requestKey = key;
    const quint64 generation = ++m_generation;
    if (m_status != Ready)
        setResult(Loading, QImage(), m_pictureSize);
    // A picture already shown stays while the one for the new size is decoded.
    PictureStore::instance().fetch(network, QUrl(address), box, fit,
                                   [self = QPointer<SitePicture>(this), generation](const Decoded &decoded) {
                                       // The item may be gone, or may have asked for something
                                       // else since. The picture dropped here can still be in the
                                       // store's cache for the next request.
                                       if (!self || self->m_generation != generation)
                                           return;
                                       self->setResult(decoded.image.isNull() ? Error : Ready, decoded.image,
                                                       decoded.original);
                                   });
}

void SitePicture::setResult(Status status, const QImage &image, QSize pictureSize) {
    // The same picture decoded at another size changes only what is drawn: views that size themselves
    // from the status or the picture's own size are not told again.
    const bool changed = status != m_status || pictureSize != m_pictureSize;
    const bool resized = image.size() != m_image.size();
    m_status = status;
    m_image = image;
    m_pictureSize = pictureSize;
    // The signals come after all three members are set, so handlers read the new state; a handler
    // that resizes the item can lead back into reload.
    if (changed)
        emit statusChanged();
    if (resized)
        emit decodedSizeChanged();
    update();
}

void SitePicture::paint(QPainter *painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box = boundingRect();
    const qreal byWidth = box.width() / m_image.width();
    const qreal byHeight = box.height() / m_image.height();
    qreal scale = byWidth;
    // An image of 256x128 in a box of 100x100 has scales of about 0.39 and 0.78. Cover shows it at
    // 200x100 from x = -50, with the sides cut off; contain shows it at 100x50 from y = 25.
    // Natural height fits the width and starts at the top, so any excess falls off the bottom.
    if (!m_naturalHeight)
        scale = m_cover ? std::max(byWidth, byHeight) : std::min(byWidth, byHeight);
    const QSizeF shown = QSizeF(m_image.size()) * scale;
    const QRectF target(box.center().x() - shown.width() / 2,
                        m_naturalHeight ? box.top() : box.center().y() - shown.height() / 2, shown.width(),
                        shown.height());
    // The shape is the box for a cover picture and the picture itself otherwise: the corners are the
    // picture's. The picture is drawn into a layer that the rounded shape then cuts out, so the
    // corners are smooth (a clip path is not) and no edge samples beyond the picture (a tiled brush
    // would).
    const QRectF shape = target.intersected(box);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The layer has one pixel for each device pixel, while its ratio lets the drawing below use
    // item coordinates: 100x100 at a ratio of 2 makes 200x200 pixels.
    QImage layer((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    layerPainter.drawImage(target, m_image);
    // Same pixel size and ratio as the layer, so the mask lies on it pixel for pixel without being
    // resampled.
    QImage mask(layer.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    // The colour does not matter: the composition below reads the mask's alpha alone, which is
    // partial along the smoothed edge.
    maskPainter.fillPath(roundedRect(shape, m_topRadius, m_bottomRadius), Qt::black);
    maskPainter.end();
    // Keeps the picture where the mask is, as much as the mask covers each pixel.
    layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    layerPainter.drawImage(QPointF(0, 0), mask);
    // Painting on the layer has to end before the layer is itself drawn as an image.
    layerPainter.end();
    painter->drawImage(box.topLeft(), layer);
}

void SitePicture::clearCacheForTesting() {
    // Downloads are dropped along with decoded pictures, so the next request goes to the network;
    // items keep the image they already hold.
    PictureStore::instance().clear();
}
