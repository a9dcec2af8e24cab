#include "voice/rtc/gst_rtc_room.h"

#include "voice/rtc/gst_rtc_media.h"
#include "voice/rtc/gst_rtc_thread.h"
#include "voice/rtc/gst_rtc_util.h"

#include <gst/audio/gstaudiobasesink.h>

// ---- hand-over ------------------------------------------------------------------------------------

GstHandOver::GstHandOver(const char *name, GstCaps *caps, GstPad *latencyFrom)
    : m_pad(GST_PAD(gst_object_ref_sink(gst_pad_new(name, GST_PAD_SRC)))),
      m_latencyFrom(latencyFrom ? GST_PAD(gst_object_ref(latencyFrom)) : nullptr), m_caps(caps) {
    gst_pad_set_element_private(m_pad, this);
    gst_pad_set_query_function(m_pad, &GstHandOver::onQuery);
    gst_pad_set_event_function(m_pad, &GstHandOver::onEvent);
}

GstHandOver::~GstHandOver() {
    close();
    gst_pad_set_element_private(m_pad, nullptr);
    gst_object_unref(m_pad);
    if (m_latencyFrom)
        gst_object_unref(m_latencyFrom);
    gst_caps_unref(m_caps);
}

bool GstHandOver::link(GstPad *sink) {
    gst_pad_set_active(m_pad, TRUE);
    if (GST_PAD_LINK_FAILED(gst_pad_link(m_pad, sink))) {
        gst_pad_set_active(m_pad, FALSE);
        return false;
    }
    // GStreamer makes stream ids from a pad's element, which this pad has not.
    gchar *id = g_strdup_printf("zvr-%08x%08x", g_random_int(), g_random_int());
    GstEvent *start = gst_event_new_stream_start(id);
    g_free(id);
    gst_event_set_group_id(start, gst_util_group_id_next());
    gst_pad_push_event(m_pad, start);
    gst_pad_push_event(m_pad, gst_event_new_caps(m_caps));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    gst_pad_push_event(m_pad, gst_event_new_segment(&segment));
    m_open = true;
    return true;
}

void GstHandOver::close() {
    if (!m_open.exchange(false))
        return;
    gst_pad_set_active(m_pad, FALSE);
    if (GstPad *peer = gst_pad_get_peer(m_pad)) {
        gst_pad_unlink(m_pad, peer);
        gst_object_unref(peer);
    }
}

GstFlowReturn GstHandOver::push(GstBuffer *buffer) {
    if (!m_open) {
        gst_buffer_unref(buffer);
        return GST_FLOW_FLUSHING;
    }
    // A pad that is being deactivated refuses the buffer itself.
    return gst_pad_push(m_pad, buffer);
}

gboolean GstHandOver::onQuery(GstPad *pad, GstObject *, GstQuery *query) {
    auto *self = static_cast<GstHandOver *>(gst_pad_get_element_private(pad));
    if (!self)
        return FALSE;
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_CAPS: {
        GstCaps *filter = nullptr;
        gst_query_parse_caps(query, &filter);
        GstCaps *result = filter ? gst_caps_intersect_full(filter, self->m_caps, GST_CAPS_INTERSECT_FIRST)
                                 : gst_caps_ref(self->m_caps);
        gst_query_set_caps_result(query, result);
        gst_caps_unref(result);
        return TRUE;
    }
    case GST_QUERY_ACCEPT_CAPS: {
        GstCaps *caps = nullptr;
        gst_query_parse_accept_caps(query, &caps);
        gst_query_set_accept_caps_result(query, gst_caps_is_subset(caps, self->m_caps));
        return TRUE;
    }
    case GST_QUERY_LATENCY:
        // How late the audio comes is the producing branch's business (its jitter buffer, above all);
        // a producer that names none (the capture) is live and adds nothing.
        if (self->m_latencyFrom)
            return gst_pad_query(self->m_latencyFrom, query);
        gst_query_set_latency(query, TRUE, 0, GST_CLOCK_TIME_NONE);
        return TRUE;
    default:
        return FALSE;
    }
}

gboolean GstHandOver::onEvent(GstPad *, GstObject *, GstEvent *event) {
    // Upstream events (latency, quality of service, reconfiguration) have nobody to go to.
    gst_event_unref(event);
    return TRUE;
}

// ---- mixer input ----------------------------------------------------------------------------------

GstMixInput::GstMixInput(GstElement *mixer, GstPad *mixerPad, GstPad *latencyFrom)
    : m_handOver("decoded", gst_caps_from_string(GstRtcMedia::kDecodedCaps), latencyFrom),
      m_mixer(GST_ELEMENT(gst_object_ref(mixer))), m_mixerPad(mixerPad) {
    m_handOver.link(m_mixerPad);
}

GstMixInput::~GstMixInput() {
    close();
}

void GstMixInput::close() {
    if (!m_mixer)
        return;
    // The mixer's input flushes first: a push that waits for room in it returns at once.
    gst_pad_set_active(m_mixerPad, FALSE);
    m_handOver.close();
    gst_element_release_request_pad(m_mixer, m_mixerPad);
    gst_object_unref(m_mixerPad);
    gst_object_unref(m_mixer);
    m_mixerPad = nullptr;
    m_mixer = nullptr;
}

// ---- the room -------------------------------------------------------------------------------------

GstRtcRoom::GstRtcRoom(GstRtcSettings settings) : m_settings(std::move(settings)) {}

GstRtcRoom::~GstRtcRoom() {
    if (!m_output)
        return;
    gst_element_set_state(m_output, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(m_output);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_mixer);
    GstRtcUtil::releasePipeline(m_output);
}

void GstRtcRoom::adopt(GstElement *pipeline) {
    GstClock *clock = gst_system_clock_obtain();
    if (!GST_CLOCK_TIME_IS_VALID(m_baseTime))
        m_baseTime = gst_clock_get_time(clock);
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    gst_object_unref(clock);
    // The base time stays the room's when the pipeline starts, instead of the moment it starts.
    gst_element_set_start_time(pipeline, GST_CLOCK_TIME_NONE);
    gst_element_set_base_time(pipeline, m_baseTime);
}

std::shared_ptr<GstMixInput> GstRtcRoom::openInput(GstPad *latencyFrom) {
    if (!openOutput())
        return nullptr;
    GstPad *mixerPad = gst_element_request_pad_simple(m_mixer, "sink_%u");
    if (!mixerPad)
        return nullptr;
    auto input = std::make_shared<GstMixInput>(m_mixer, mixerPad, latencyFrom);
    // The new input's latency counts from now on.
    gst_element_post_message(m_output, gst_message_new_latency(GST_OBJECT(m_output)));
    return input;
}

bool GstRtcRoom::openOutput() {
    if (m_output || m_outputFailed)
        return m_output != nullptr;
    m_outputFailed = true;
    // A stack that plays nothing (a media server) ends each track where it is decoded.
    if (m_settings.playbackElement == QLatin1String("fakesink"))
        return false;
    using GstRtcUtil::make;
    // Live whether or not its inputs are: it mixes on time and never waits for a member who sends
    // nothing (set only as it is made).
    GstElement *mixer = gst_element_factory_make_full("audiomixer", "force-live", TRUE, nullptr);
    GstElement *format = make("capsfilter");
    GstElement *output = make(m_settings.playbackElement.toUtf8().constData());
    GstElement *elements[] = {mixer, format, output};
    bool usable = mixer && format && output;
    if (usable && !m_settings.playbackDevice.isEmpty())
        g_object_set(output, "device", m_settings.playbackDevice.toUtf8().constData(), nullptr);
    if (usable && gst_element_set_state(output, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(output, GST_STATE_NULL);
        usable = false;
    }
    if (!usable) {
        for (GstElement *e : elements) {
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        }
        return false;
    }
    GstRtcUtil::setIfPresent(output, "client-name", "Zentrovia Messenger");
    // One mixed block a frame. A member silent for a while (discontinuous transmission) is heard again
    // where his timestamps say, at once, not after a second of waiting to believe the gap.
    g_object_set(mixer, "output-buffer-duration", guint64(GstRtcMedia::kFrameMs * GST_MSECOND),
                 "discont-wait", guint64(0), "latency", guint64(GstRtcMedia::kMixLatencyMs * GST_MSECOND),
                 "min-upstream-latency", guint64(GstRtcMedia::kReceiveLatencyMs * GST_MSECOND), nullptr);
    // The output starts with the first audio it is given, not at the room's start.
    gst_util_set_object_arg(G_OBJECT(mixer), "start-time-selection", "first");
    GstCaps *caps = gst_caps_from_string(GstRtcMedia::kDecodedCaps);
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);
    if (GST_IS_AUDIO_BASE_SINK(output))
        g_object_set(output, "latency-time", gint64(GstRtcMedia::kFrameMs * 1000), "buffer-time",
                     gint64(GstRtcMedia::kOutputBufferMs * 1000), nullptr);

    GstElement *pipeline = GstRtcUtil::newPipeline("zvr-output");
    adopt(pipeline);
    gst_bin_add_many(GST_BIN(pipeline), mixer, format, output, nullptr);
    gst_element_link_many(mixer, format, output, nullptr);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &GstRtcRoom::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        GstRtcUtil::releasePipeline(pipeline);
        return false;
    }
    m_output = pipeline;
    m_mixer = GST_ELEMENT(gst_object_ref(mixer));
    m_outputFailed = false;
    return true;
}

GstBusSyncReply GstRtcRoom::onBusMessage(GstBus *, GstMessage *message, gpointer data) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
        auto *self = static_cast<GstRtcRoom *>(data);
        GstRtcThread::run([weak = self->weak_from_this()] {
            if (const std::shared_ptr<GstRtcRoom> room = weak.lock(); room && room->m_output)
                gst_bin_recalculate_latency(GST_BIN(room->m_output));
        });
    }
    return GST_BUS_DROP;
}
