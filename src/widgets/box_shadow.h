#pragma once

#include <QColor>
#include <QQmlEngine>
#include <QQuickItem>

/// The soft shadow of a rounded box, drawn around the item's own rectangle (the box), moved by the
/// offset and blurred. Drawn as a nine-patch of a small blurred picture, so a box as tall as a long
/// article costs no more texture than a small one, and no layer of the box's size is made.
class BoxShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// The corner radius of the box that casts the shadow.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shadowChanged)
    /// The blur radius: the Gaussian's standard deviation is half of it.
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY shadowChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shadowChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY shadowChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shadowChanged)
public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal offset);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offset);

    /// The blurred picture of a box of at most `box` (whole pixels), corner radius `radius`, blur
    /// `blur`, in `color`, with the blur's margin around it. Shared by every shadow of the process.
    static QImage shadowImage(QSize box, qreal radius, qreal blur, QColor color);
    /// The margin the blur adds on each side of the box.
    static int blurMargin(qreal blur);

signals:
    void shadowChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    qreal m_radius = 0;
    qreal m_blur = 0;
    QColor m_color = QColor(0, 0, 0, 64);
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    QSize m_textureBox; ///< the box size of the picture the node shows now
    bool m_textureDirty = true;
};
