#include "voice/rtc/gst_rtc_capture.h"

#include "voice/rtc/gst_rtc_media.h"
#include "voice/rtc/gst_rtc_thread.h"
#include "voice/rtc/gst_rtc_util.h"

#include <QUuid>
#include <algorithm>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/gstaudiobasesrc.h>

namespace {
std::atomic<quint64> sentFrames{0};
}

void GstPeakMeter::offer(float value) {
    float current = m_peak.load();
    while (value > current && !m_peak.compare_exchange_weak(current, value)) {
    }
}

// ---- a connection's way in ----------------------------------------------------------------------

GstSendPort::GstSendPort(GstPad *payloader, GstPad *webrtc)
    : m_handOver("encoded",
                 gst_caps_from_string("audio/x-opus,channel-mapping-family=0,channels=1,rate=48000")),
      m_payloader(GST_PAD(gst_object_ref(payloader))), m_webrtc(GST_PAD(gst_object_ref(webrtc))) {}

GstSendPort::~GstSendPort() {
    m_handOver.close();
    gst_object_unref(m_payloader);
    gst_object_unref(m_webrtc);
}

bool GstSendPort::open() {
    return m_handOver.link(m_payloader);
}

void GstSendPort::send(GstBuffer *frame) {
    // webrtcbin's hold on a new track is a blocking probe on its pad; once lifted it never returns.
    if (!m_connected || gst_pad_is_blocked(m_webrtc)) {
        gst_buffer_unref(frame);
        return;
    }
    m_handOver.push(frame);
}

// ---- the pipeline (control thread and GStreamer's threads) -------------------------------------

GstCapture::GstCapture(QString element, QString device, std::shared_ptr<GstRtcRoom> room)
    : m_element(std::move(element)), m_device(std::move(device)), m_room(std::move(room)) {}

std::shared_ptr<GstCapture> GstCapture::relay(std::shared_ptr<GstRtcRoom> room) {
    auto relay = std::make_shared<GstCapture>(QStringLiteral("appsrc"), QString(), std::move(room));
    relay->m_isRelay = true;
    return relay;
}

GstCapture::~GstCapture() {
    // Torn down by `stop` on the control thread; what is left here holds no running thread.
    if (m_pipeline)
        GstRtcUtil::releasePipeline(m_pipeline);
}

void GstCapture::start(std::function<void(std::optional<QString>)> done) {
    {
        std::lock_guard lock(m_mutex);
        m_startDone = std::move(done);
    }
    using GstRtcUtil::make;
    const QByteArray element = m_element.toUtf8();
    GstElement *source = make(element.constData(), "source");
    GstElement *format = make("capsfilter", "format");
    m_meter = make("level", "meter");
    m_volume = make("volume", "mute");
    GstElement *announced = make("level", "announced");
    GstElement *encoder = make("opusenc", "encoder");
    GstElement *sink = make("appsink", "encoded");
    GstElement *elements[] = {source, format, m_meter, m_volume, announced, encoder, sink};
    if (std::any_of(std::begin(elements), std::end(elements), [](GstElement *e) { return !e; })) {
        for (GstElement *e : elements) {
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        }
        m_meter = m_volume = nullptr;
        finishStart(QStringLiteral("élément GStreamer absent (%1, level, volume, opusenc ou appsink)")
                        .arg(m_element));
        return;
    }

    GstCaps *caps = gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved");
    if (m_isRelay) {
        g_object_set(source, "caps", caps, "is-live", TRUE, "do-timestamp", TRUE, "format", GST_FORMAT_TIME,
                     "max-bytes", guint64(64 * 1024), nullptr);
        GstRtcUtil::setIfPresent(source, "leaky-type", "downstream");
    } else {
        if (!m_device.isEmpty())
            g_object_set(source, "device", m_device.toUtf8().constData(), nullptr);
        GstRtcUtil::setIfPresent(source, "client-name", "Zentrovia Messenger");
        // Blocks of one encoder frame: the capture thread wakes once a frame instead of every 10 ms.
        if (GST_IS_AUDIO_BASE_SRC(source))
            g_object_set(source, "latency-time", gint64(GstRtcMedia::kFrameMs * 1000), "buffer-time",
                         gint64(GstRtcMedia::kDeviceBufferMs * 1000), nullptr);
    }
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(m_meter, "interval", guint64(50 * GST_MSECOND), "post-messages", TRUE, nullptr);
    // The second level element only marks each buffer with its level, after the mute, for the
    // audio-level header extension of the payloaders.
    g_object_set(announced, "post-messages", FALSE, "audio-level-meta", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "audio-type", "voice");
    // Silence costs next to nothing: the encoder marks frames that need not be sent (DTX), which
    // stay here, and sends a comfort-noise update now and then.
    g_object_set(encoder, "dtx", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "frame-size",
                            QByteArray::number(GstRtcMedia::kFrameMs).constData());
    g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 50u, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = &GstCapture::onEncoded;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);

    m_pipeline = GstRtcUtil::newPipeline("zvr-capture");
    // On the room's time: the frames keep their timestamps, spaced as the samples were, into every
    // connection (the gaps of discontinuous transmission included).
    if (m_room)
        m_room->adopt(m_pipeline);
    gst_bin_add_many(GST_BIN(m_pipeline), source, format, m_meter, m_volume, announced, encoder, sink,
                     nullptr);
    gst_element_link_many(source, format, m_meter, m_volume, announced, encoder, sink, nullptr);

    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &GstCapture::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    // The source has opened the device once its format is agreed: the caps pass the meter.
    GstPad *meterSink = gst_element_get_static_pad(m_meter, "sink");
    gst_pad_add_probe(meterSink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &GstCapture::onCapsEvent, this,
                      nullptr);
    gst_object_unref(meterSink);

    const bool started = gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (started && m_isRelay) {
        // A relay runs from now on; its caps pass with the first buffer it is given.
        {
            std::lock_guard lock(m_mutex);
            m_relaySource = source;
        }
        finishStart(std::nullopt);
        return;
    }
    if (!started) {
        releaseUnopenedSource(source);
        std::optional<QString> error;
        {
            std::lock_guard lock(m_mutex);
            error = m_firstError;
        }
        stop();
        finishStart(error.value_or(QStringLiteral("le flux audio ne démarre pas")));
    }
}

void GstCapture::releaseUnopenedSource(GstElement *source) {
    // pulsesrc starts its sound-server thread before it connects, and stops it only on its way from
    // READY to NULL: when the connection fails it stays in NULL and the thread would run for good.
    // Take it that way down by hand, with the ring buffer its base class drops on a failed open made
    // again, as if open, so that closing it goes through pulsesrc's own close.
    if (g_strcmp0(G_OBJECT_TYPE_NAME(source), "GstPulseSrc") != 0 || GST_STATE(source) != GST_STATE_NULL ||
        !GST_IS_AUDIO_BASE_SRC(source))
        return;
    GstAudioBaseSrc *audioSource = GST_AUDIO_BASE_SRC(source);
    if (!audioSource->ringbuffer) {
        GstAudioRingBuffer *ringBuffer = gst_audio_base_src_create_ringbuffer(audioSource);
        if (ringBuffer) {
            GST_OBJECT_LOCK(ringBuffer);
            ringBuffer->open = TRUE;
            GST_OBJECT_UNLOCK(ringBuffer);
        }
        GST_OBJECT_LOCK(source);
        audioSource->ringbuffer = ringBuffer;
        GST_OBJECT_UNLOCK(source);
    }
    if (audioSource->ringbuffer)
        GST_ELEMENT_GET_CLASS(source)->change_state(source, GST_STATE_CHANGE_READY_TO_NULL);
}

void GstCapture::finishStart(std::optional<QString> error) {
    std::function<void(std::optional<QString>)> done;
    {
        std::lock_guard lock(m_mutex);
        done = std::exchange(m_startDone, nullptr);
    }
    if (done)
        done(std::move(error));
}

GstBusSyncReply GstCapture::onBusMessage(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<GstCapture *>(data);
    if (GST_MESSAGE_SRC(message) == GST_OBJECT(self->m_meter)) {
        if (const std::optional<float> peak = GstRtcUtil::levelPeak(message))
            self->m_level.offer(*peak);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        const QString text = GstRtcUtil::errorText(message);
        bool starting = false;
        {
            std::lock_guard lock(self->m_mutex);
            if (!self->m_firstError)
                self->m_firstError = text;
            starting = bool(self->m_startDone);
        }
        // A failure after the start (the device went away) leaves the connections silent; one
        // during the start fails it, once the pipeline is down.
        if (starting) {
            GstRtcThread::run([capture = self->shared_from_this(), text] {
                capture->stop();
                capture->finishStart(text);
            });
        }
    }
    return GST_BUS_DROP;
}

GstPadProbeReturn GstCapture::onCapsEvent(GstPad *, GstPadProbeInfo *info, gpointer data) {
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    // A source that fails before its format is agreed still ends its stream: the level elements
    // would then compute with a rate of 0.
    if (GST_EVENT_TYPE(event) == GST_EVENT_EOS)
        return GST_PAD_PROBE_DROP;
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    static_cast<GstCapture *>(data)->finishStart(std::nullopt);
    return GST_PAD_PROBE_REMOVE;
}

GstFlowReturn GstCapture::onEncoded(GstAppSink *appSink, gpointer data) {
    auto *self = static_cast<GstCapture *>(data);
    GstSample *sample = gst_app_sink_pull_sample(appSink);
    if (!sample)
        return GST_FLOW_FLUSHING;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    // Opus headers travel in the caps; only audio frames go to the payloaders, and only those that
    // carry sound: a frame of at most two bytes is one the decoder needs not receive (DTX). The gap it
    // leaves shows in the next frame's timestamp.
    if (!buffer || GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_HEADER) ||
        gst_buffer_get_size(buffer) <= GstRtcMedia::kDtxFrameMaxBytes) {
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    sentFrames.fetch_add(1, std::memory_order_relaxed);
    std::vector<std::shared_ptr<GstSendPort>> ports;
    {
        std::lock_guard lock(self->m_mutex);
        ports = self->m_ports;
    }
    if (!ports.empty()) {
        // The connections share the room's time: a frame goes at the running time it was captured.
        GstBuffer *frame = gst_buffer_copy(buffer);
        GST_BUFFER_PTS(frame) = gst_segment_to_running_time(gst_sample_get_segment(sample), GST_FORMAT_TIME,
                                                            GST_BUFFER_PTS(buffer));
        GST_BUFFER_DTS(frame) = GST_CLOCK_TIME_NONE;
        // Outside the lock: a connection that goes away meanwhile refuses the frame itself.
        for (const std::shared_ptr<GstSendPort> &port : ports)
            port->send(gst_buffer_ref(frame));
        gst_buffer_unref(frame);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

quint64 GstCapture::framesSent() {
    return sentFrames.load(std::memory_order_relaxed);
}

void GstCapture::pushDecoded(GstBuffer *buffer) {
    std::lock_guard lock(m_mutex);
    if (!m_relaySource)
        return;
    GstBuffer *copy = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(m_relaySource), copy);
}

void GstCapture::setMuted(bool muted) {
    if (m_volume)
        g_object_set(m_volume, "mute", gboolean(muted), nullptr);
}

void GstCapture::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_relaySource = nullptr;
    }
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        GstBus *bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        GstRtcUtil::releasePipeline(m_pipeline);
        m_pipeline = nullptr;
    }
    m_volume = nullptr;
    m_meter = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_ports.clear();
    }
    m_level.take();
    m_room.reset();
}

void GstCapture::attach(const std::shared_ptr<GstSendPort> &port) {
    std::lock_guard lock(m_mutex);
    m_ports.push_back(port);
}

void GstCapture::detach(const std::shared_ptr<GstSendPort> &port) {
    std::lock_guard lock(m_mutex);
    std::erase(m_ports, port);
}

// ---- the Qt side ------------------------------------------------------------------------------

GstRtcLocalStream::GstRtcLocalStream(std::shared_ptr<GstCapture> capture, const QString &id)
    : m_capture(std::move(capture)),
      m_id(id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id) {}

GstRtcLocalStream::~GstRtcLocalStream() {
    stop();
}

void GstRtcLocalStream::setEnabled(bool enabled) {
    if (m_stopped || m_enabled == enabled)
        return;
    m_enabled = enabled;
    GstRtcThread::run([capture = m_capture, enabled] { capture->setMuted(!enabled); });
}

void GstRtcLocalStream::stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    GstRtcThread::run([capture = m_capture] { capture->stop(); });
}

double GstRtcLocalStream::takeLevel() {
    return m_stopped ? 0.0 : double(m_capture->level().take());
}
