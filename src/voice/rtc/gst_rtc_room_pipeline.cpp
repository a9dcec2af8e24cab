#include "voice/rtc/gst_rtc_room_pipeline.h"

#include "voice/rtc/gst_rtc_connection.h"
#include "voice/rtc/gst_rtc_media.h"
#include "voice/rtc/gst_rtc_thread.h"
#include "voice/rtc/gst_rtc_util.h"

#include <gst/audio/gstaudiobasesink.h>

GstRoomPipeline::GstRoomPipeline(GstRtcSettings settings) : m_settings(std::move(settings)) {}

GstRoomPipeline::~GstRoomPipeline() {
    if (!m_pipeline)
        return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    GstRtcUtil::releasePipeline(m_pipeline);
}

GstElement *GstRoomPipeline::pipeline() {
    if (m_pipeline || m_failed)
        return m_pipeline;
    GstElement *pipeline = GstRtcUtil::newPipeline("zvr-room");
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &GstRoomPipeline::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    // Empty, it plays at once; each connection's elements join it playing.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        GstRtcUtil::releasePipeline(pipeline);
        m_failed = true;
        return nullptr;
    }
    m_pipeline = pipeline;
    return m_pipeline;
}

bool GstRoomPipeline::openOutput() {
    if (m_mixer)
        return true;
    using GstRtcUtil::make;
    // Live whether or not what feeds it is yet: it mixes on time, never waiting for a member who
    // sends nothing (set only as it is made).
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
    // One block of mixed audio a frame. A member in discontinuous transmission sends nothing for a
    // while: the first frame after that gap starts where its timestamp says, not after the last one
    // heard.
    g_object_set(mixer, "output-buffer-duration", guint64(GstRtcMedia::kFrameMs * GST_MSECOND),
                 "discont-wait", guint64(0), nullptr);
    // It starts from the first audio it is given, not from the start of the room's pipeline: made
    // later, it would otherwise mix the whole time before it at once, all of it too late to play.
    gst_util_set_object_arg(G_OBJECT(mixer), "start-time-selection", "first");
    GstCaps *caps = gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved");
    g_object_set(format, "caps", caps, nullptr);
    gst_caps_unref(caps);
    if (GST_IS_AUDIO_BASE_SINK(output))
        g_object_set(output, "latency-time", gint64(GstRtcMedia::kFrameMs * 1000), "buffer-time",
                     gint64(GstRtcMedia::kDeviceBufferMs * 1000), nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), mixer, format, output, nullptr);
    gst_element_link_many(mixer, format, output, nullptr);
    for (GstElement *e : {output, format, mixer})
        gst_element_sync_state_with_parent(e);
    m_mixer = mixer;
    return true;
}

GstPad *GstRoomPipeline::requestOutputPad() {
    std::lock_guard lock(m_mutex);
    if (!m_pipeline || !openOutput())
        return nullptr;
    return gst_element_request_pad_simple(m_mixer, "sink_%u");
}

void GstRoomPipeline::stopOutputPad(GstPad *pad) {
    gst_pad_set_active(pad, FALSE);
}

void GstRoomPipeline::releaseOutputPad(GstPad *pad) {
    {
        std::lock_guard lock(m_mutex);
        if (m_mixer)
            gst_element_release_request_pad(m_mixer, pad);
    }
    gst_object_unref(pad);
}

GstBusSyncReply GstRoomPipeline::onBusMessage(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<GstRoomPipeline *>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        if (GST_IS_ELEMENT(GST_MESSAGE_SRC(message))) {
            auto *track = static_cast<std::shared_ptr<GstRemoteTrack> *>(
                g_object_get_qdata(G_OBJECT(GST_MESSAGE_SRC(message)), GstRtcMedia::remoteTrackQuark()));
            const std::optional<float> peak = track ? GstRtcUtil::levelPeak(message) : std::nullopt;
            if (peak)
                (*track)->decoded.offer(*peak);
        }
        break;
    case GST_MESSAGE_LATENCY:
        // A new branch (a remote track, a connection) changes the latency the pipeline must hold.
        GstRtcThread::run([weak = self->weak_from_this()] {
            if (const std::shared_ptr<GstRoomPipeline> room = weak.lock(); room && room->m_pipeline)
                gst_bin_recalculate_latency(GST_BIN(room->m_pipeline));
        });
        break;
    default:
        break;
    }
    return GST_BUS_DROP;
}
