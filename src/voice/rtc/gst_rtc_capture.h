#pragma once

#include "voice/rtc/gst_rtc_room.h"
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

/// Where a capture's frames enter one connection: its payloader, through a hand-over, on the
/// capture's own thread. A frame passes only once nothing on its way can hold it: webrtcbin holds a
/// new track's frames until it is negotiated and all of them until the connection's encryption is up,
/// and the capture must never wait for one connection (the others, and the microphone's reading,
/// would wait with it). Until then frames are dropped: nobody could hear them yet.
class GstSendPort {
public:
    /// `payloader` is the sink pad frames go to, `webrtc` the connection's pad the payloader feeds.
    GstSendPort(GstPad *payloader, GstPad *webrtc);
    ~GstSendPort();

    /// Control thread: links to the payloader and announces Opus frames; false when refused.
    bool open();
    /// Control thread: nothing passes any more.
    void close() { m_handOver.close(); }
    /// Any thread: the connection is up (its encryption too).
    void setConnected() { m_connected = true; }
    /// The capture's thread: one frame (taken), at its running time.
    void send(GstBuffer *frame);

private:
    GstHandOver m_handOver;
    GstPad *m_payloader = nullptr;
    GstPad *m_webrtc = nullptr;
    std::atomic<bool> m_connected{false};
};

/// The capture pipeline of one room: source → level (the reading) → volume (mute) → level (the
/// audio-level header data) → Opus encoder → every connection that sends it. Runs on the control
/// thread and on GStreamer's; knows nothing of Qt objects.
class GstCapture : public std::enable_shared_from_this<GstCapture> {
public:
    GstCapture(QString element, QString device, std::shared_ptr<GstRtcRoom> room);
    ~GstCapture();
    /// A capture whose source is audio pushed with `pushDecoded` (S16 48 kHz mono): a relay.
    static std::shared_ptr<GstCapture> relay(std::shared_ptr<GstRtcRoom> room);

    /// Control thread. Builds and starts the pipeline; `done` is called once, from any thread, with
    /// no text when the source runs or with GStreamer's reason when it cannot (the pipeline is then
    /// already torn down).
    void start(std::function<void(std::optional<QString>)> done);
    /// Control thread.
    void setMuted(bool muted);
    void stop();
    /// Any thread: the encoded audio goes to `port` too / no more.
    void attach(const std::shared_ptr<GstSendPort> &port);
    void detach(const std::shared_ptr<GstSendPort> &port);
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
    std::shared_ptr<GstRtcRoom> m_room; ///< until the capture stops
    bool m_isRelay = false;
    GstElement *m_relaySource = nullptr; ///< guarded by m_mutex
    GstElement *m_pipeline = nullptr;
    GstElement *m_volume = nullptr;
    GstElement *m_meter = nullptr;
    GstPeakMeter m_level;

    std::mutex m_mutex;
    std::vector<std::shared_ptr<GstSendPort>> m_ports;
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
