#pragma once

#include <QImage>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>

struct DecodedAnimation;

/// An animated picture of the site or of a member (a GIF), at a bounded cost: the download and the
/// frames it keeps decoded have limits (a larger one fails and shows its fallback), frames are
/// decoded off the window's thread at no more than `sourceSize`, and an animation asked for twice
/// is fetched and decoded once while it is kept in a shared store of bounded size. It advances only
/// while it is on screen (inside its window and every clipping parent); off screen it stops and
/// costs no wake-up. Nothing off the window's thread refers to the item, so it can go at any time.
/// Loads only absolute http or https addresses, through the QML engine's network access.
class SiteAnimation : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    /// The largest size (device pixels) frames are decoded at; empty: the picture's own size.
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)
    /// Whether it should play; it advances only while this holds and it is on screen.
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    /// The picture's own size (before any scaling); empty until it is known.
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY statusChanged)
    /// The size its frames were decoded at.
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY statusChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY statusChanged)
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY currentFrameChanged)
    /// True while the frames advance (loaded, playing, on screen, several frames).
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    /// The corners' radius: frames are cut to it (smooth edges) as they are drawn, with any backend.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    /// true: frames cover the box, cropped around their centre; false: they are stretched to it.
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    /// A download larger than this fails.
    static constexpr qint64 kMaxDownloadBytes = 16 * 1024 * 1024;
    /// A picture whose canvas has more pixels than this fails: each frame is composed at full size.
    static constexpr qint64 kMaxCanvasPixels = 2560 * 2560;
    /// The frames kept of one animation, and the bytes they may take; the rest is not decoded.
    static constexpr int kMaxFrames = 300;
    static constexpr qint64 kMaxFrameBytes = 24 * 1024 * 1024;

    explicit SiteAnimation(QQuickItem *parent = nullptr);
    ~SiteAnimation() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize &size);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    Status status() const { return m_status; }
    QSize pictureSize() const;
    QSize decodedSize() const;
    int frameCount() const;
    int currentFrame() const { return m_frame; }
    bool running() const { return m_timer.isActive(); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool cover() const { return m_cover; }
    void setCover(bool cover);

    void paint(QPainter *painter) override;

    /// Whether the item shows on its window: visible with all its ancestors, none of them
    /// transparent, inside the window (shown and exposed) and every clipping parent.
    bool onScreen() const;

    /// Forgets the animations kept in the shared store (tests).
    static void clearCacheForTesting();
    /// The bytes of decoded frames the shared store keeps (tests).
    static qint64 cachedBytesForTesting();

signals:
    void sourceChanged();
    void sourceSizeChanged();
    void playingChanged();
    void statusChanged();
    void currentFrameChanged();
    void runningChanged();
    void radiusChanged();
    void coverChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void reload();
    void setResult(Status status, std::shared_ptr<const DecodedAnimation> animation);
    void watchWindow(QQuickWindow *window);
    /// Starts or stops the frames as the item comes on or goes off screen.
    void updateRunning();
    bool shouldRun() const;
    void advance();

    QString m_source;
    QSize m_sourceSize;
    bool m_playing = true;
    Status m_status = Null;
    std::shared_ptr<const DecodedAnimation> m_animation;
    int m_frame = 0;
    int m_loopsDone = 0;
    quint64 m_generation = 0;
    QTimer m_timer;
    QMetaObject::Connection m_frameWatch;
    qreal m_radius = 0;
    bool m_cover = false;
    QImage m_cornerMask; ///< the rounded outline at the size last painted, made once per size
};
