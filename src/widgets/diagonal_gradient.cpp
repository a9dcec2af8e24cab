/*
 * Paints a rounded rectangle with a gradient running from its top-left to its bottom-right corner.
 * The setters ignore equal values, otherwise store, notify and request a repaint; paint() rebuilds
 * the gradient from the current colours and size.
 */
#include "widgets/diagonal_gradient.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

DiagonalGradient::DiagonalGradient(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void DiagonalGradient::setColors(const QVariantList &colors) {
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit colorsChanged();
    update();
}

void DiagonalGradient::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void DiagonalGradient::paint(QPainter *painter) {
    if (m_colors.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    const qsizetype last = m_colors.size() - 1;
    // Spaces the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which
    // avoids dividing by zero and fills the whole shape with it.
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last > 0 ? qreal(i) / last : 0, m_colors[i].value<QColor>());
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, gradient);
}
