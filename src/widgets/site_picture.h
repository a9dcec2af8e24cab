#pragma once

#include <QImage>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>

/// A picture of the site or of a member, drawn by QPainter so that its rounded corners show with
/// every scene graph backend (the software one of the tests included).
///
/// It loads through the QML engine's network access (the site's image headers, no cookies), only
/// from an absolute http or https address, and decodes at most the size it is shown at (a cover
/// picture just covers its box, a fitted one fits, a `naturalHeight` one takes the box's width).
/// Downloads and decoded pictures are shared by every SitePicture of the process and kept in
/// memory for a while, so a list that builds its rows again does not fetch them again. Decoding
/// runs off the user-interface thread. SiteImage.qml wraps it with its fallback.
class SitePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    /// true: the picture covers the box, cropped; false: it fits inside the box.
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY layoutChanged)
    Q_PROPERTY(qreal topRadius READ topRadius WRITE setTopRadius NOTIFY layoutChanged)
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY layoutChanged)
    /// The box's height follows the picture: decode by the width alone.
    Q_PROPERTY(bool naturalHeight READ naturalHeight WRITE setNaturalHeight NOTIFY layoutChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    /// The picture's own size (before any scaling); empty until it is known.
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY statusChanged)
    /// The size it was decoded at.
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY decodedSizeChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit SitePicture(QQuickItem *parent = nullptr);
    ~SitePicture() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool cover() const { return m_cover; }
    void setCover(bool cover);
    qreal topRadius() const { return m_topRadius; }
    void setTopRadius(qreal radius);
    qreal bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(qreal radius);
    bool naturalHeight() const { return m_naturalHeight; }
    void setNaturalHeight(bool natural);
    Status status() const { return m_status; }
    QSize pictureSize() const { return m_pictureSize; }
    QSize decodedSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;

    /// Forgets every download and decoded picture kept in memory (tests).
    static void clearCacheForTesting();

signals:
    void sourceChanged();
    void layoutChanged();
    void statusChanged();
    void decodedSizeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void reload();
    void setResult(Status status, const QImage &image, QSize pictureSize);

    QString m_source;
    bool m_cover = true;
    qreal m_topRadius = 0;
    qreal m_bottomRadius = 0;
    bool m_naturalHeight = false;
    Status m_status = Null;
    QImage m_image;
    QSize m_pictureSize;
    QString m_requestKey; ///< what the picture shows or waits for: address, box and mode
    quint64 m_generation = 0;
};
