#pragma once

#include "voice/rtc/rtc_stack.h"

#include <QString>
#include <atomic>
#include <functional>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/// The largest value written since the last `take`, shared between a GStreamer thread that writes
/// and the Qt thread that reads.
class GstPeakMeter {
public:
    void offer(float value);
    float take() { return m_peak.exchange(0.0f); }

private:
    std::atomic<float> m_peak{0.0f};
};

/// The capture pipeline of one room: source → level (the reading) → volume (mute) → level (the
/// audio-level header data) → Opus encoder → the app sources of every connection that sends it.
/// Runs on the control thread and on GStreamer's; knows nothing of Qt objects.
class GstCapture : public std::enable_shared_from_this<GstCapture> {
public:
    GstCapture(QString element, QString device);
    ~GstCapture();
    /// A capture whose source is audio pushed with `pushDecoded` (S16 48 kHz mono): a relay.
    static std::shared_ptr<GstCapture> relay();

    /// Control thread. Builds and starts the pipeline; `done` is called once, from any thread, with
    /// no text when the source runs or with GStreamer's reason when it cannot (the pipeline is then
    /// already torn down).
    void start(std::function<void(std::optional<QString>)> done);
    /// Control thread.
    void setMuted(bool muted);
    void stop();
    /// Any thread: the encoded audio goes to `appSource` too / no more.
    void attach(GstElement *appSource);
    void detach(GstElement *appSource);
    /// Any thread: a relay's next decoded buffer (the capture takes its own copy).
    void pushDecoded(GstBuffer *buffer);

    GstPeakMeter &level() { return m_level; }
    /// Any thread: how many encoded frames the captures of the process found worth sending so far
    /// (frames of silence that the decoder needs not receive are not).
    static quint64 framesSent();

private:
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    static GstPadProbeReturn onCapsEvent(GstPad *pad, GstPadProbeInfo *info, gpointer self);
    static GstFlowReturn onEncoded(GstAppSink *sink, gpointer self);
    void finishStart(std::optional<QString> error);
    static void releaseUnopenedSource(GstElement *source);

    QString m_element;
    QString m_device;
    bool m_isRelay = false;
    GstElement *m_relaySource = nullptr; ///< guarded by m_mutex
    GstElement *m_pipeline = nullptr;
    GstElement *m_volume = nullptr;
    GstElement *m_meter = nullptr;
    GstPeakMeter m_level;

    std::mutex m_mutex;
    std::vector<GstElement *> m_sinks; ///< the app sources fed, each with a reference
    std::function<void(std::optional<QString>)> m_startDone;
    std::optional<QString> m_firstError;
};

/// The Qt side of a capture.
class GstRtcLocalStream final : public RtcLocalStream {
    Q_OBJECT
public:
    /// `id` empty: a fresh one.
    explicit GstRtcLocalStream(std::shared_ptr<GstCapture> capture, const QString &id = QString());
    ~GstRtcLocalStream() override;

    QString id() const override { return m_id; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    void stop() override;
    bool stopped() const override { return m_stopped; }
    double takeLevel() override;

    /// The capture while it runs, for the connections that send it.
    std::shared_ptr<GstCapture> capture() const { return m_stopped ? nullptr : m_capture; }

private:
    std::shared_ptr<GstCapture> m_capture;
    QString m_id;
    bool m_enabled = true;
    bool m_stopped = false;
};
