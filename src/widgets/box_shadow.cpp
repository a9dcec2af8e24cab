/*
 * Draws a rounded box's shadow from a small blurred picture, stretched around the item as a
 * nine-patch. The setters and geometryChange() only record what is stale and call update();
 * updatePaintNode() later fetches the picture from shadowImage() and places it. m_textureDirty
 * links the two: radius, blur, colour and a change of the capped box size set it, an offset does
 * not. Finished pictures sit in a process-wide cache behind a lock, since windows may render on
 * different threads.
 */
#include "widgets/box_shadow.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGNinePatchNode>
#include <QSGTexture>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

/// Widths of three box blurs whose succession approximates a Gaussian of that deviation.
std::array<int, 3> boxesForGauss(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double idealCount =
        (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int count = int(std::lround(idealCount));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[size_t(i)] = i < count ? lower : upper;
    return sizes;
}

/// One box blur of `radius` along lines of `length` values `step` apart; outside is transparent.
void boxBlurLine(const float *in, float *out, int length, int step, int radius) {
    const float scale = 1.0f / float(2 * radius + 1);
    float sum = 0;
    for (int i = 0; i <= radius && i < length; ++i)
        sum += in[i * step];
    for (int i = 0; i < length; ++i) {
        out[i * step] = sum * scale;
        const int enter = i + radius + 1;
        const int leave = i - radius;
        if (enter < length)
            sum += in[enter * step];
        if (leave >= 0)
            sum -= in[leave * step];
    }
}

void gaussianBlur(std::vector<float> &alpha, int width, int height, double sigma) {
    if (sigma <= 0)
        return;
    std::vector<float> scratch(alpha.size());
    // Each round blurs the rows into scratch and the columns back into alpha, so the result is in
    // alpha after every round. A box of width 1 changes nothing and is skipped.
    for (const int size : boxesForGauss(sigma)) {
        const int radius = (size - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y)
            boxBlurLine(&alpha[size_t(y) * size_t(width)], &scratch[size_t(y) * size_t(width)], width, 1,
                        radius);
        for (int x = 0; x < width; ++x)
            boxBlurLine(&scratch[size_t(x)], &alpha[size_t(x)], height, width, radius);
    }
}

QMutex &cacheLock() {
    static QMutex lock;
    return lock;
}

/// Decoded shadows by their parameters; a few hundred kilobytes at most.
QCache<QString, QImage> &imageCache() {
    static QCache<QString, QImage> cache(8 * 1024 * 1024);
    return cache;
}

/// The box size the picture needs: the item's, but never more than the corners and the blur need,
/// since the nine-patch stretches its middle row and column.
QSize pictureBox(QSizeF item, qreal radius, int margin) {
    const int cap = 2 * (int(std::ceil(radius)) + margin) + 2;
    return QSize(std::min(int(std::ceil(item.width())), cap), std::min(int(std::ceil(item.height())), cap));
}

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void BoxShadow::changed() {
    m_textureDirty = true;
    emit shadowChanged();
    update();
}

void BoxShadow::setRadius(qreal radius) {
    // When one side is 0, qFuzzyCompare accepts only an exact match, so any move away from the
    // default 0 registers.
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    changed();
}

void BoxShadow::setBlur(qreal blur) {
    if (qFuzzyCompare(m_blur, blur))
        return;
    m_blur = blur;
    changed();
}

void BoxShadow::setColor(const QColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    changed();
}

void BoxShadow::setOffsetX(qreal offset) {
    if (qFuzzyCompare(m_offsetX, offset))
        return;
    m_offsetX = offset;
    // An offset only moves the node's bounds, so the picture stays valid and changed() is not
    // used.
    emit shadowChanged();
    update();
}

void BoxShadow::setOffsetY(qreal offset) {
    if (qFuzzyCompare(m_offsetY, offset))
        return;
    m_offsetY = offset;
    emit shadowChanged();
    update();
}

int BoxShadow::blurMargin(qreal blur) {
    // Three standard deviations, each half the blur: blur 8 gives 12 pixels, enough for the total
    // reach of 3 + 3 + 4 of the three box blurs.
    return std::max(0, int(std::ceil(blur / 2 * 3)));
}

QImage BoxShadow::shadowImage(QSize box, qreal radius, qreal blur, QColor color) {
    const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 8, 16);
    {
        // The image is copied out while the lock is held, since another thread's insert could
        // evict the cached object. The lock is not held during drawing, so two threads may draw
        // the same picture; the later insert replaces the earlier.
        QMutexLocker locker(&cacheLock());
        if (const QImage *cached = imageCache().object(key))
            return *cached;
    }
    const int margin = blurMargin(blur);
    const int width = box.width() + 2 * margin;
    const int height = box.height() + 2 * margin;
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Limits the corners to half the shorter side: radius 16 on a 30 x 20 box becomes 10.
        const qreal r = std::min({radius, box.width() / 2.0, box.height() / 2.0});
        painter.drawRoundedRect(QRectF(margin, margin, box.width(), box.height()), r, r);
    }
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(line[x])) / 255.0f;
    }
    gaussianBlur(alpha, width, height, blur / 2);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const float opacity = color.alphaF();
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The format is premultiplied, so each colour channel is scaled by the same alpha: red
            // 200 at alpha 0.5 is stored as 100.
            const float a = std::clamp(alpha[size_t(y) * size_t(width) + size_t(x)], 0.0f, 1.0f) * opacity;
            line[x] = qRgba(int(std::lround(color.red() * a)), int(std::lround(color.green() * a)),
                            int(std::lround(color.blue() * a)), int(std::lround(255 * a)));
        }
    }
    QMutexLocker locker(&cacheLock());
    // The cost is the size in bytes, counted against the cache's limit of 8 MiB. The cache owns
    // its own QImage, so the one returned survives an eviction.
    imageCache().insert(key, new QImage(image), int(image.sizeInBytes()));
    return image;
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    const int margin = blurMargin(m_blur);
    // Growth beyond the cap leaves the picture box unchanged, so resizing a large item only
    // stretches the existing texture.
    if (pictureBox(newGeometry.size(), m_radius, margin) != m_textureBox)
        m_textureDirty = true;
    update();
}

QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<QSGNinePatchNode *>(old);
    // With nothing to draw, the old node has to be deleted here before returning null. The flag is
    // set because the next node starts without a texture.
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0 || !window()) {
        delete node;
        m_textureDirty = true;
        return nullptr;
    }
    const int margin = blurMargin(m_blur);
    const QSize box = pictureBox(size(), m_radius, margin);
    if (!node) {
        node = window()->createNinePatchNode();
        m_textureDirty = true;
    }
    const QSize picture = box + QSize(2 * margin, 2 * margin);
    if (m_textureDirty) {
        // The node takes the texture over and deletes the one it held.
        node->setTexture(window()->createTextureFromImage(shadowImage(box, m_radius, m_blur, m_color)));
        m_textureBox = box;
        m_textureDirty = false;
    }
    // Covers the item plus the margin on each side, moved by the offset: a 300 x 900 item with
    // margin 12 and offset 0, 4 gets -12, -8, 324 x 924.
    node->setBounds(
        QRectF(m_offsetX - margin, m_offsetY - margin, width() + 2 * margin, height() + 2 * margin));
    node->setDevicePixelRatio(1);
    // One pixel row and column in the middle stretch; the rest is drawn as it is.
    const qreal left = std::floor(picture.width() / 2.0);
    const qreal top = std::floor(picture.height() / 2.0);
    // For a 74-pixel picture the paddings are 37 and 36, which leaves exactly one pixel to
    // stretch.
    node->setPadding(left, top, picture.width() - left - 1, picture.height() - top - 1);
    node->update();
    return node;
}
