#pragma once

#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QVariantList>

/// A rounded box filled with a linear gradient from its top-left to its bottom-right corner, its
/// colours spread evenly (Rectangle's gradients run only vertically or horizontally). Painted with
/// QPainter, so it shows with every scene graph backend.
class DiagonalGradient : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// The colours, first at the top-left corner; fewer than two fill the box with the one given.
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit DiagonalGradient(QQuickItem *parent = nullptr);

    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList &colors);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void colorsChanged();
    void radiusChanged();

private:
    QVariantList m_colors;
    qreal m_radius = 0;
};
