// The tracks a connection receives: each one decoded, measured, fed to its relays and handed to the
// room's output, which mixes it with the others. GStreamer's threads and the control thread only.

#include "voice/rtc/gst_rtc_connection.h"

#include "voice/rtc/gst_rtc_media.h"
#include "voice/rtc/gst_rtc_util.h"

#include <gst/rtp/rtp.h>

namespace {

/// The running time of the pipeline that `pad`'s element is in, now.
GstClockTime runningTimeOf(GstPad *pad) {
    GstObject *parent = gst_pad_get_parent(pad);
    if (!parent || !GST_IS_ELEMENT(parent)) {
        if (parent)
            gst_object_unref(parent);
        return GST_CLOCK_TIME_NONE;
    }
    GstElement *element = GST_ELEMENT_CAST(parent);
    GstClockTime now = GST_CLOCK_TIME_NONE;
    if (GstClock *clock = gst_element_get_clock(element)) {
        const GstClockTime clockTime = gst_clock_get_time(clock);
        const GstClockTime base = gst_element_get_base_time(element);
        if (GST_CLOCK_TIME_IS_VALID(clockTime) && GST_CLOCK_TIME_IS_VALID(base) && clockTime >= base)
            now = clockTime - base;
        gst_object_unref(clock);
    }
    gst_object_unref(element);
    return now;
}

} // namespace

using namespace GstRtcMedia;

void GstConnectionCore::onNewTransceiver(GstElement *, GObject *transceiver, gpointer data) {
    // A transceiver webrtcbin makes for an offered line that no own track sends on: receive what the
    // offer sends, with its audio-level extension (webrtcbin's answer leaves the extension out
    // otherwise, and the far side's levels never arrive). Runs inside webrtcbin's answer, before the
    // line is answered; webrtcbin itself must not be called here.
    auto *self = static_cast<GstConnectionCore *>(data);
    GstCaps *preferences = nullptr;
    guint index = G_MAXUINT;
    g_object_get(transceiver, "codec-preferences", &preferences, "mlineindex", &index, nullptr);
    if (preferences) {
        gst_caps_unref(preferences);
        return;
    }
    GstCaps *answer = nullptr;
    {
        std::lock_guard lock(self->m_sdpMutex);
        if (self->m_remoteSdp && index < gst_sdp_message_medias_len(self->m_remoteSdp))
            answer = answerCapsFor(gst_sdp_message_get_media(self->m_remoteSdp, index));
    }
    if (answer) {
        g_object_set(transceiver, "codec-preferences", answer, nullptr);
        gst_caps_unref(answer);
    }
}

void GstConnectionCore::onPadAdded(GstElement *, GstPad *pad, gpointer data) {
    if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
        static_cast<GstConnectionCore *>(data)->playRemoteTrack(pad);
}

void GstConnectionCore::playRemoteTrack(GstPad *pad) {
    std::lock_guard lock(m_mutex);
    if (m_closing)
        return;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    const bool opus =
        structure && g_strcmp0(gst_structure_get_string(structure, "encoding-name"), "OPUS") == 0;
    auto levels = std::make_shared<GstRemoteTrack>();
    levels->extensionId = structure ? audioLevelExtensionId(structure) : 0;
    gst_caps_unref(caps);

    QString mid;
    GObject *transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        gchar *text = nullptr;
        g_object_get(transceiver, "mid", &text, nullptr);
        mid = QString::fromUtf8(text);
        g_free(text);
        g_object_unref(transceiver);
    }

    // depayloader → decoder → convert → resample → S16 48 kHz mono → level, on the jitter buffer's own
    // streaming thread (a queue would only add a hand-off per packet), which then hands the audio to
    // the room's output. The branch itself ends in a fake sink; so does anything else than Opus.
    std::vector<GstElement *> chain;
    GstElement *meter = nullptr;
    if (opus) {
        chain = {GstRtcUtil::make("rtpopusdepay"), GstRtcUtil::make("opusdec"),
                 GstRtcUtil::make("audioconvert"), GstRtcUtil::make("audioresample"),
                 GstRtcUtil::make("capsfilter"),   GstRtcUtil::make("level")};
        if (std::any_of(chain.begin(), chain.end(), [](GstElement *e) { return !e; })) {
            for (GstElement *e : chain) {
                if (e)
                    gst_object_unref(gst_object_ref_sink(e));
            }
            chain.clear();
        } else {
            GstCaps *format = gst_caps_from_string(kDecodedCaps);
            g_object_set(chain[4], "caps", format, nullptr);
            gst_caps_unref(format);
            meter = chain.back();
            g_object_set(meter, "interval", guint64(50 * GST_MSECOND), "post-messages", TRUE, nullptr);
            g_object_set_qdata(G_OBJECT(meter), remoteTrackQuark(), levels.get());
        }
    }
    GstElement *end = GstRtcUtil::make("fakesink");
    g_object_set(end, "sync", FALSE, "async", FALSE, nullptr);
    chain.push_back(end);
    for (GstElement *element : chain)
        gst_bin_add(GST_BIN(m_pipeline), element);
    for (size_t i = 1; i < chain.size(); ++i)
        gst_element_link(chain[i - 1], chain[i]);
    GstPad *decoded = nullptr;
    if (meter) {
        decoded = gst_element_get_static_pad(meter, "src");
        gst_pad_add_probe(decoded,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &GstConnectionCore::onDecoded, levels.get(), nullptr);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        gst_element_sync_state_with_parent(*it);
    GstPad *first = gst_element_get_static_pad(chain.front(), "sink");
    gst_pad_link(pad, first);
    gst_object_unref(first);
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &GstConnectionCore::onRtpPacket, levels.get(), nullptr);
    m_remoteTracks.push_back(levels);
    if (!meter)
        return;
    GstRtcThread::run([core = shared_from_this(), levels, decoded] {
        core->playToRoom(levels, decoded);
        gst_object_unref(decoded);
    });
    post([mid, levels](GstRtcPeerConnection &pc) { pc.handleTrack(mid, levels); });
}

void GstConnectionCore::playToRoom(const std::shared_ptr<GstRemoteTrack> &track, GstPad *decoded) {
    // Here on the control thread, as the teardown: a connection closed meanwhile plays nothing.
    if (m_closing || !m_room)
        return;
    if (std::shared_ptr<GstMixInput> input = m_room->openInput(decoded))
        track->playTo(std::move(input));
}

GstPadProbeReturn GstConnectionCore::onRtpPacket(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto *levels = static_cast<GstRemoteTrack *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!buffer || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
        return GST_PAD_PROBE_OK;
    levels->packets.fetch_add(1, std::memory_order_relaxed);
    levels->bytes.fetch_add(gst_rtp_buffer_get_payload_len(&rtp), std::memory_order_relaxed);
    gpointer payload = nullptr;
    guint size = 0;
    if (levels->extensionId > 0 &&
        gst_rtp_buffer_get_extension_onebyte_header(&rtp, guint8(levels->extensionId), 0, &payload, &size) &&
        size >= 1) {
        // The level is in -dBov, 127 meaning silence.
        const int level = static_cast<const guint8 *>(payload)[0] & 0x7f;
        levels->announced.offer(level >= 127 ? 0.0f : GstRtcUtil::linearFromDb(-double(level)));
    }
    gst_rtp_buffer_unmap(&rtp);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstConnectionCore::onDecoded(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    auto *track = static_cast<GstRemoteTrack *>(data);
    // The info's accessors only cast: its type tells a buffer from an event.
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        track->handleDecoded(GST_PAD_PROBE_INFO_BUFFER(info), runningTimeOf(pad));
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info); GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        track->setSegment(*segment);
    }
    return GST_PAD_PROBE_OK;
}

void GstRemoteTrack::relayTo(const std::shared_ptr<GstCapture> &relay) {
    std::lock_guard lock(m_mutex);
    m_relays.push_back(relay);
}

void GstRemoteTrack::playTo(std::shared_ptr<GstMixInput> output) {
    std::lock_guard lock(m_mutex);
    m_output = std::move(output);
}

void GstRemoteTrack::stopPlaying() {
    std::shared_ptr<GstMixInput> output;
    {
        std::lock_guard lock(m_mutex);
        output.swap(m_output);
    }
    if (output)
        output->close();
}

void GstRemoteTrack::handleDecoded(GstBuffer *decoded, GstClockTime now) {
    std::shared_ptr<GstMixInput> output;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_relays, [decoded](const std::weak_ptr<GstCapture> &weak) {
            const std::shared_ptr<GstCapture> relay = weak.lock();
            if (relay)
                relay->pushDecoded(decoded);
            return !relay;
        });
        output = m_output;
    }
    if (!output)
        return;
    // The output runs on the room's time: the audio keeps its moment, as a running time.
    GstBuffer *timed = gst_buffer_copy(decoded);
    GstClockTime at = gst_segment_to_running_time(&m_segment, GST_FORMAT_TIME, GST_BUFFER_PTS(decoded));
    if (GST_CLOCK_TIME_IS_VALID(at) && GST_CLOCK_TIME_IS_VALID(now))
        at = GstClockTime(m_late.playAt(std::int64_t(at), std::int64_t(now)));
    GST_BUFFER_PTS(timed) = at;
    GST_BUFFER_DTS(timed) = GST_CLOCK_TIME_NONE;
    // Outside the lock: a push may wait for room in the mixer, and leaving its output ends that wait.
    output->push(timed);
}
