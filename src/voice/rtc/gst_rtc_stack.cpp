/*
 * Connects the Qt-side stack interface to the capture, connection and relay objects. Calls arrive
 * on the Qt thread, build their objects there and queue the starting, stopping and linking on the
 * control thread. A microphone capture reports back through a pending step that a coroutine
 * awaits, so the caller sees either a started stream or an exception. One room, shared by whatever
 * the stack makes, is handed to each capture, connection and relay.
 */
#include "voice/rtc/gst_rtc_stack.h"

#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_capture.h"
#include "voice/rtc/gst_rtc_connection.h"
#include "voice/rtc/gst_rtc_room.h"
#include "voice/rtc/gst_rtc_thread.h"
#include "voice/rtc/gst_rtc_util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

/// A capture that has not started after this long counts as failed (a sound server that hangs).
constexpr int kCaptureStartTimeoutMs = 10000;

/// The member reads what failed in French; the sound system's own words (English, naming its
/// internals) go to the log only.
AppError captureError(const QString &detail) {
    qWarning().noquote() << "microphone capture failed:" << detail;
    return AppError(QStringLiteral("Micro indisponible : impossible d’ouvrir le micro."));
}

AppError captureTimeout() {
    qWarning().noquote() << "microphone capture did not start within" << kCaptureStartTimeoutMs << "ms";
    return AppError(QStringLiteral("Micro indisponible : le micro ne répond pas."));
}

} // namespace

GstRtcSettings GstRtcSettings::defaults() {
    GstRtcSettings settings;
#ifdef Q_OS_WIN
    settings.captureElement = QStringLiteral("wasapisrc");
    settings.playbackElement = QStringLiteral("wasapisink");
#else
    settings.captureElement = QStringLiteral("pulsesrc");
    settings.playbackElement = QStringLiteral("pulsesink");
#endif
    return settings;
}

// The room gets its own copy of `m_settings`, not of the parameter, which is already moved from.
// This relies on `m_settings` being declared before `m_room`.
GstRtcStack::GstRtcStack(GstRtcSettings settings)
    : m_settings(std::move(settings)), m_room(std::make_shared<GstRtcRoom>(m_settings)) {}

GstRtcStack::~GstRtcStack() {
    // Let go on the control thread, after the teardowns of the connections closed before.
    GstRtcThread::run([room = std::move(m_room)] {});
}

QCoro::Task<std::unique_ptr<RtcLocalStream>> GstRtcStack::captureMicrophone() {
    auto capture = std::make_shared<GstCapture>(m_settings.captureElement, m_settings.captureDevice, m_room);
    auto pending = std::make_shared<RtcPending<void>>();
    GstRtcThread::run([capture, pending] {
        capture->start([pending](std::optional<QString> error) {
            // `succeed` and `fail` resume the coroutine inside the call, so the outcome must first
            // hop to the Qt thread.
            GstRtcThread::postToQt([pending, error] {
                if (error)
                    pending->fail(std::make_exception_ptr(captureError(*error)));
                else
                    pending->succeed();
            });
        });
    });
    // The timer holds the capture weakly, so a stream dropped early is not kept alive until the
    // delay runs out.
    QTimer::singleShot(kCaptureStartTimeoutMs, QCoreApplication::instance(),
                       [weak = std::weak_ptr<GstCapture>(capture), pending] {
                           if (pending->done())
                               return;
                           // The stop queues behind the start; if that start hangs, the stop
                           // waits, but the caller still gets its failure at once.
                           if (std::shared_ptr<GstCapture> capture = weak.lock())
                               GstRtcThread::run([capture] { capture->stop(); });
                           pending->fail(std::make_exception_ptr(captureTimeout()));
                       });
    RtcPending<void>::Wait wait{pending};
    // Rethrows the failure, if there was one; after it only locals are used, no member of the
    // stack.
    co_await wait;
    co_return std::make_unique<GstRtcLocalStream>(capture);
}

std::unique_ptr<RtcPeerConnection> GstRtcStack::createConnection(const RtcConfiguration &configuration) {
    return std::make_unique<GstRtcPeerConnection>(m_settings, configuration, m_room);
}

std::unique_ptr<RtcLocalStream> GstRtcStack::relay(RtcRemoteStream &received, const QString &streamId) {
    std::shared_ptr<GstCapture> relay = GstCapture::relay(m_room);
    auto *remote = qobject_cast<GstRtcRemoteStream *>(&received);
    if (remote && !remote->ended()) {
        // One job does both, so the relay is started before the track is told to feed it. A stream
        // of another type, or one that has ended, skips this: the caller still gets a stream, but
        // nothing feeds it.
        GstRtcThread::run([relay, track = remote->track()] {
            relay->start([](std::optional<QString>) {});
            track->relayTo(relay);
        });
    }
    return std::make_unique<GstRtcLocalStream>(relay, streamId);
}

int GstRtcStack::pipelinesForTesting() {
    return GstRtcUtil::pipelineCount();
}

quint64 GstRtcStack::framesSentForTesting() {
    return GstCapture::framesSent();
}
