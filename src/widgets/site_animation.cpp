#include "widgets/site_animation.h"

#include "utils/link_rules.h"

#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>
#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <functional>

/// The frames of one animation, decoded once and shared by every item that shows it.
struct DecodedAnimation {
    QList<QImage> frames;
    QList<int> delays; ///< milliseconds after each frame
    QSize original;
    int loopCount = -1; ///< as QImageReader gives it: -1 for ever, else the repeats after the first pass
    qint64 bytes = 0;
};

namespace {

using Animation = std::shared_ptr<const DecodedAnimation>;

/// Decoded animations kept for items made again (a list that reuses its rows).
constexpr qint64 kStoreBytes = 48 * 1024 * 1024;
/// Delays this short are the file's way of saying "none": browsers, and QMovie's users, wait 100 ms.
constexpr int kShortestDelayMs = 20;
constexpr int kDefaultDelayMs = 100;

/// Runs on the thread pool: frames no larger than `box` (never enlarged), within the limits.
Animation decodeAnimation(const QByteArray &bytes, QSize box) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty() ||
        qint64(original.width()) * original.height() > SiteAnimation::kMaxCanvasPixels)
        return nullptr;
    QSize scaled = original;
    if (box.width() > 0 && box.height() > 0 &&
        (original.width() > box.width() || original.height() > box.height()))
        scaled = original.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (scaled != original)
        reader.setScaledSize(scaled);
    auto animation = std::make_shared<DecodedAnimation>();
    animation->original = original;
    animation->loopCount = reader.loopCount();
    while (animation->frames.size() < SiteAnimation::kMaxFrames) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
        // A long animation plays the frames that fit.
        if (animation->bytes + frame.sizeInBytes() > SiteAnimation::kMaxFrameBytes)
            break;
        const int delay = reader.nextImageDelay();
        animation->bytes += frame.sizeInBytes();
        animation->frames.append(std::move(frame));
        animation->delays.append(delay < kShortestDelayMs ? kDefaultDelayMs : delay);
    }
    if (animation->frames.isEmpty())
        return nullptr;
    return animation;
}

/// The process-wide store of decoded animations and of the loads under way, so that an animation
/// asked for twice is fetched and decoded once.
class AnimationStore : public QObject {
public:
    using Done = std::function<void(const Animation &)>;

    static AnimationStore &instance() {
        // Never destroyed: decoding threads may still post to it while the program ends.
        static AnimationStore *store = new AnimationStore;
        return *store;
    }

    void fetch(QNetworkAccessManager *network, const QUrl &url, QSize box, Done done) {
        const QString key = QStringLiteral("%1|%2x%3").arg(url.toString()).arg(box.width()).arg(box.height());
        if (const Kept *known = m_kept.object(key)) {
            done(known->animation);
            return;
        }
        auto waiting = m_waiting.find(key);
        if (waiting != m_waiting.end()) {
            waiting->append(std::move(done));
            return;
        }
        m_waiting.insert(key, {std::move(done)});
        QNetworkReply *reply = network->get(QNetworkRequest(url));
        m_replies.insert(key, reply);
        // The bound holds however the body arrives: announced, in pieces, or all at once with the
        // end of the reply (which may come before any progress is reported).
        connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
            if (received > SiteAnimation::kMaxDownloadBytes || total > SiteAnimation::kMaxDownloadBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::readyRead, this, [reply] {
            if (reply->bytesAvailable() > SiteAnimation::kMaxDownloadBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, key, box] {
            m_replies.remove(key);
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError ||
                reply->bytesAvailable() > SiteAnimation::kMaxDownloadBytes) {
                finish(key, nullptr);
                return;
            }
            QThreadPool::globalInstance()->start(
                QRunnable::create([this, key, bytes = reply->readAll(), box] {
                    Animation animation = decodeAnimation(bytes, box);
                    QMetaObject::invokeMethod(
                        this, [this, key, animation = std::move(animation)] { finish(key, animation); },
                        Qt::QueuedConnection);
                }));
        });
        // A reply that goes with its network access (an engine that ends) never finishes.
        connect(reply, &QObject::destroyed, this, [this, reply, key] {
            if (m_replies.value(key) == reply) {
                m_replies.remove(key);
                finish(key, nullptr);
            }
        });
    }

    void clear() { m_kept.clear(); }
    qint64 keptBytes() const { return m_kept.totalCost(); }

private:
    struct Kept {
        Animation animation;
    };

    AnimationStore() { m_kept.setMaxCost(kStoreBytes); }

    void finish(const QString &key, const Animation &animation) {
        // Failures are not kept: the next item tries again.
        if (animation)
            m_kept.insert(key, new Kept{animation}, animation->bytes);
        const QList<Done> waiters = m_waiting.take(key);
        for (const Done &waiter : waiters)
            waiter(animation);
    }

    QCache<QString, Kept> m_kept;
    QHash<QString, QList<Done>> m_waiting;
    QHash<QString, QNetworkReply *> m_replies;
};

} // namespace

SiteAnimation::SiteAnimation(QQuickItem *parent) : QQuickPaintedItem(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SiteAnimation::advance);
}

SiteAnimation::~SiteAnimation() = default;

void SiteAnimation::setSource(const QString &source) {
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void SiteAnimation::setSourceSize(const QSize &size) {
    if (size == m_sourceSize)
        return;
    m_sourceSize = size;
    emit sourceSizeChanged();
    reload();
}

void SiteAnimation::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
    updateRunning();
}

QSize SiteAnimation::pictureSize() const {
    return m_animation ? m_animation->original : QSize();
}

QSize SiteAnimation::decodedSize() const {
    return m_animation ? m_animation->frames.constFirst().size() : QSize();
}

int SiteAnimation::frameCount() const {
    return m_animation ? int(m_animation->frames.size()) : 0;
}

void SiteAnimation::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        watchWindow(value.window);
        updateRunning();
    } else if (change == ItemVisibleHasChanged || change == ItemOpacityHasChanged) {
        updateRunning();
    }
}

void SiteAnimation::componentComplete() {
    QQuickPaintedItem::componentComplete();
    watchWindow(window());
    reload();
}

void SiteAnimation::watchWindow(QQuickWindow *window) {
    disconnect(m_frameWatch);
    m_frameWatch = {};
    // Every frame the window draws may have moved the item on or off screen (a list scrolled); an
    // idle window draws none, and a stopped animation asks for none.
    if (window)
        m_frameWatch = connect(window, &QQuickWindow::afterAnimating, this, &SiteAnimation::updateRunning);
}

void SiteAnimation::reload() {
    if (!isComponentComplete())
        return;
    const quint64 generation = ++m_generation;
    const QString address = LinkRules::webImageAddress(m_source);
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    if (address.isEmpty() || !network) {
        setResult(address.isEmpty() && m_source.trimmed().isEmpty() ? Null : Error, nullptr);
        return;
    }
    setResult(Loading, nullptr);
    AnimationStore::instance().fetch(
        network, QUrl(address), m_sourceSize,
        [self = QPointer<SiteAnimation>(this), generation](const Animation &done) {
            if (!self || self->m_generation != generation)
                return;
            self->setResult(done ? Ready : Error, done);
        });
}

void SiteAnimation::setResult(Status status, std::shared_ptr<const DecodedAnimation> animation) {
    const bool changed = status != m_status || animation != m_animation;
    m_status = status;
    m_animation = std::move(animation);
    const bool frameChanged = m_frame != 0;
    m_frame = 0;
    m_loopsDone = 0;
    m_timer.stop();
    if (changed)
        emit statusChanged();
    if (frameChanged)
        emit currentFrameChanged();
    updateRunning();
    update();
}

bool SiteAnimation::onScreen() const {
    // Seen, not merely `visible`: a delegate a list keeps ready beyond its edge, a page under
    // another or a window in the task bar would otherwise draw a frame for nobody at every delay.
    // isVisible() is the effective visibility (every ancestor's too); a transparent ancestor hides
    // as well.
    QQuickWindow *shownIn = window();
    if (!isVisible() || opacity() <= 0 || !shownIn || !shownIn->isVisible() || !shownIn->isExposed() ||
        (shownIn->windowStates() & Qt::WindowMinimized) || width() <= 0 || height() <= 0)
        return false;
    QRectF shown = mapRectToScene(boundingRect()).intersected(QRectF(QPointF(0, 0), shownIn->size()));
    for (const QQuickItem *parent = parentItem(); parent && !shown.isEmpty(); parent = parent->parentItem()) {
        if (parent->opacity() <= 0)
            return false;
        if (parent->clip())
            shown = shown.intersected(parent->mapRectToScene(parent->boundingRect()));
    }
    return !shown.isEmpty();
}

bool SiteAnimation::shouldRun() const {
    const bool ended = m_animation && m_animation->loopCount >= 0 && m_loopsDone > m_animation->loopCount;
    return m_playing && m_status == Ready && m_animation && m_animation->frames.size() > 1 && !ended &&
           onScreen();
}

void SiteAnimation::updateRunning() {
    const bool wanted = shouldRun();
    if (wanted == m_timer.isActive())
        return;
    if (wanted)
        m_timer.start(m_animation->delays.at(m_frame));
    else
        m_timer.stop();
    emit runningChanged();
}

void SiteAnimation::advance() {
    if (!m_animation)
        return;
    int next = m_frame + 1;
    if (next >= m_animation->frames.size()) {
        ++m_loopsDone;
        next = 0;
        // Played as many times as the file asks: it rests on its last frame.
        if (m_animation->loopCount >= 0 && m_loopsDone > m_animation->loopCount)
            next = m_frame;
    }
    if (next != m_frame) {
        m_frame = next;
        emit currentFrameChanged();
        update();
    }
    // The single-shot timer has stopped: it goes on from this frame, or it has stopped running.
    if (shouldRun())
        m_timer.start(m_animation->delays.at(m_frame));
    else
        emit runningChanged();
}

void SiteAnimation::setRadius(qreal radius) {
    if (qFuzzyCompare(radius + 1, m_radius + 1))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void SiteAnimation::setCover(bool cover) {
    if (cover == m_cover)
        return;
    m_cover = cover;
    emit coverChanged();
    update();
}

void SiteAnimation::paint(QPainter *painter) {
    if (!m_animation || m_frame >= m_animation->frames.size())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &frame = m_animation->frames.at(m_frame);
    QRectF part(QPointF(0, 0), QSizeF(frame.size()));
    if (m_cover && width() > 0 && height() > 0) {
        const QSizeF kept = size().scaled(part.size(), Qt::KeepAspectRatio);
        part = QRectF(part.center() - QPointF(kept.width(), kept.height()) / 2, kept);
    }
    painter->drawImage(boundingRect(), frame, part);
    if (m_radius <= 0 || width() <= 0 || height() <= 0)
        return;
    // The item's own buffer holds only this frame: keeping it where the outline covers cuts smooth
    // corners (a clip path would not be smooth), the outline made once for the size.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (m_cornerMask.size() != pixels || !qFuzzyCompare(m_cornerMask.devicePixelRatio(), ratio)) {
        m_cornerMask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cornerMask.setDevicePixelRatio(ratio);
        m_cornerMask.fill(Qt::transparent);
        QPainter mask(&m_cornerMask);
        mask.setRenderHint(QPainter::Antialiasing);
        const qreal radius = std::min({m_radius, width() / 2, height() / 2});
        QPainterPath outline;
        outline.addRoundedRect(boundingRect(), radius, radius);
        mask.fillPath(outline, Qt::black);
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter->drawImage(QPointF(0, 0), m_cornerMask);
    painter->restore();
}

void SiteAnimation::clearCacheForTesting() {
    AnimationStore::instance().clear();
}

qint64 SiteAnimation::cachedBytesForTesting() {
    return AnimationStore::instance().keptBytes();
}
