// The GStreamer side of a connection: everything here runs on the control thread or on GStreamer's
// threads, and reaches the Qt objects only through posted events.

#include "voice/rtc/gst_rtc_connection.h"

#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_media.h"
#include "voice/rtc/gst_rtc_util.h"
#include "voice/rtc/gst_webrtc_api.h"

#include <gst/rtp/rtp.h>

#include <chrono>
#include <semaphore>

#include <QDebug>

using namespace GstRtcMedia;

namespace {

/// The text of a promise's failure, or nothing when it holds a reply without one.
std::optional<QString> promiseError(GstPromise *promise) {
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return QStringLiteral("opération interrompue");
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (!reply)
        return std::nullopt;
    GError *error = nullptr;
    if (gst_structure_has_field(reply, "error") &&
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr) && error) {
        // webrtcbin's words (English, naming its internals) stay in the log.
        qWarning().noquote() << "webrtcbin:" << QString::fromUtf8(error->message);
        g_error_free(error);
        return QStringLiteral("refusée par le moteur audio");
    }
    return std::nullopt;
}

template <typename Fn> GstPromise *promiseCalling(Fn fn) {
    auto *callback = new Fn(std::move(fn));
    return gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) { (*static_cast<Fn *>(data))(promise); }, callback,
        [](gpointer data) { delete static_cast<Fn *>(data); });
}

/// Stops what reaches the data channels' SCTP decoder before its pipeline stops. The decoder adds a
/// source pad from its streaming thread when a stream first carries data, and its stop removes its
/// source pads while that thread may still be adding one: the pad is then freed under it (GStreamer
/// 1.22). Packets into it are dropped from now on, and the one being read is waited for.
void stopSctpInput(GstElement *pipeline) {
    GstIterator *children = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(children, &item)) {
        case GST_ITERATOR_OK: {
            auto *element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory *factory = gst_element_get_factory(element);
            if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "sctpdec") == 0) {
                if (GstPad *sink = gst_element_get_static_pad(element, "sink")) {
                    gst_pad_add_probe(
                        sink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                        [](GstPad *, GstPadProbeInfo *, gpointer) { return GST_PAD_PROBE_DROP; }, nullptr,
                        nullptr);
                    // A packet is read under the pad's stream lock, and the probe runs under it
                    // before the read.
                    GST_PAD_STREAM_LOCK(sink);
                    GST_PAD_STREAM_UNLOCK(sink);
                    gst_object_unref(sink);
                }
            }
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(children);
            break;
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(children);
}

/// Lets the connection's own thread finish what is queued on it before its pipeline stops. A data
/// channel whose stream the far side has reset closes there: it releases its SCTP encoder pad, and
/// when that races the stop it finds the pad already gone (a GStreamer CRITICAL, 1.22). A request
/// queued after that work (the stats) answers once it is done. Waited for a bounded time: a thread
/// that does not answer leaves the stop as it was.
void drainConnectionThread(GstElement *webrtc) {
    const auto answered = std::make_shared<std::counting_semaphore<>>(0);
    GstPromise *promise = promiseCalling([answered](GstPromise *) { answered->release(); });
    g_signal_emit_by_name(webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
    (void)answered->try_acquire_for(std::chrono::seconds(1));
}

} // namespace

GstConnectionCore::GstConnectionCore(Link link, GstRtcSettings settings, RtcIceServerUris iceServers,
                                     std::shared_ptr<GstRtcRoom> room)
    : m_link(std::move(link)), m_settings(std::move(settings)), m_iceServers(std::move(iceServers)),
      m_room(std::move(room)) {}

GstConnectionCore::~GstConnectionCore() {
    // `teardown` has run on the control thread; a pipeline left here would still be playing.
    if (m_pipeline)
        teardown();
}

void GstConnectionCore::post(std::function<void(GstRtcPeerConnection &)> event) {
    GstRtcThread::postToQt([link = m_link, event = std::move(event)] {
        if (link->target)
            event(*link->target);
    });
}

void GstConnectionCore::start() {
    m_webrtc = GstRtcUtil::make("webrtcbin", "webrtc");
    if (!m_webrtc) {
        post([](GstRtcPeerConnection &pc) { pc.handleConnectionState(GstWebRtc::PcFailed); });
        return;
    }
    m_pipeline = GstRtcUtil::newPipeline("zvr-connection");
    // On the room's time, so that the capture's frames and the decoded audio keep their timestamps
    // on their way in and out.
    if (m_room)
        m_room->adopt(m_pipeline);
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
    g_object_set(m_webrtc, "latency", guint(kReceiveLatencyMs), nullptr);
    GObject *ice = nullptr;
    g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        // No UPnP: libnice would otherwise ask the local network's router to open a port for each
        // connection, and run a thread of its own per connection to do so.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent")) {
            GObject *agent = nullptr;
            g_object_get(ice, "agent", &agent, nullptr);
            if (agent && g_object_class_find_property(G_OBJECT_GET_CLASS(agent), "upnp"))
                g_object_set(agent, "upnp", FALSE, nullptr);
            if (agent)
                g_object_unref(agent);
        }
        if (m_settings.loopbackOnly) {
            gboolean added = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
        }
        g_object_unref(ice);
    }
    if (!m_settings.loopbackOnly) {
        if (!m_iceServers.stunServer.isEmpty())
            g_object_set(m_webrtc, "stun-server", m_iceServers.stunServer.toUtf8().constData(), nullptr);
        for (const QString &turn : std::as_const(m_iceServers.turnServers)) {
            gboolean added = FALSE;
            g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        }
    }

    m_handlers = {
        g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&GstConnectionCore::onIceCandidate), this),
        g_signal_connect(m_webrtc, "notify::connection-state", G_CALLBACK(&GstConnectionCore::onStateNotify),
                         this),
        g_signal_connect(m_webrtc, "notify::signaling-state", G_CALLBACK(&GstConnectionCore::onStateNotify),
                         this),
        g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&GstConnectionCore::onPadAdded), this),
        g_signal_connect(m_webrtc, "on-data-channel", G_CALLBACK(&GstConnectionCore::onDataChannel), this),
        g_signal_connect(m_webrtc, "on-new-transceiver", G_CALLBACK(&GstConnectionCore::onNewTransceiver),
                         this),
    };
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &GstConnectionCore::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        post([](GstRtcPeerConnection &pc) { pc.handleConnectionState(GstWebRtc::PcFailed); });
}

void GstConnectionCore::addTrack(const std::shared_ptr<GstCapture> &capture, const QString &streamId) {
    if (!m_webrtc || !capture)
        return;
    GstElement *payloader = GstRtcUtil::make("rtpopuspay");
    if (!payloader)
        return;
    const guint ssrc = g_random_int();
    g_object_set(payloader, "pt", guint(kOpusPayloadType), "ssrc", ssrc, nullptr);
    if (GstRTPHeaderExtension *extension = gst_rtp_header_extension_create_from_uri(kAudioLevelUri)) {
        gst_rtp_header_extension_set_id(extension, kAudioLevelExtensionId);
        g_signal_emit_by_name(payloader, "add-extension", extension);
        gst_object_unref(extension);
    }
    gst_bin_add(GST_BIN(m_pipeline), payloader);

    GstPad *sinkPad = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    g_object_set(sinkPad, "msid", streamId.toUtf8().constData(), nullptr);
    GObject *transceiver = nullptr;
    g_object_get(sinkPad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        // What the payloader will send, known before its first frame: the offer names the
        // stream's ssrc and msid and the audio-level extension at once.
        GstCaps *preferences = opusRtpCaps();
        gst_caps_set_simple(preferences, "ssrc", G_TYPE_UINT, ssrc, nullptr);
        g_object_set(transceiver, "direction", GstWebRtc::DirectionSendRecv, "codec-preferences", preferences,
                     nullptr);
        gst_caps_unref(preferences);
        g_object_unref(transceiver);
    }
    GstPad *payloaderSource = gst_element_get_static_pad(payloader, "src");
    gst_pad_link(payloaderSource, sinkPad);
    gst_object_unref(payloaderSource);
    gst_element_sync_state_with_parent(payloader);

    // The capture's thread hands its frames to the payloader itself: no thread of this connection's
    // own waits for them.
    GstPad *payloaderSink = gst_element_get_static_pad(payloader, "sink");
    auto port = std::make_shared<GstSendPort>(payloaderSink, sinkPad);
    gst_object_unref(payloaderSink);
    gst_object_unref(sinkPad);
    if (!port->open())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_connected)
            port->setConnected();
        m_captures.push_back(capture);
        m_ports.push_back(port);
    }
    capture->attach(port);
}

void GstConnectionCore::addReceiveOnlyTransceiver() {
    if (!m_webrtc)
        return;
    GstCaps *caps = opusRtpCaps();
    GObject *transceiver = nullptr;
    g_signal_emit_by_name(m_webrtc, "add-transceiver", GstWebRtc::DirectionRecvOnly, caps, &transceiver);
    gst_caps_unref(caps);
    if (transceiver)
        g_object_unref(transceiver);
}

void GstConnectionCore::createDescription(bool offer, bool receiveAudio,
                                          std::shared_ptr<RtcPending<RtcSessionDescription>> pending) {
    const QString prefix =
        offer ? QStringLiteral("Offre impossible : ") : QStringLiteral("Réponse impossible : ");
    if (!m_webrtc) {
        GstRtcThread::postToQt([pending, prefix] {
            pending->fail(std::make_exception_ptr(AppError(prefix + QStringLiteral("pas de WebRTC"))));
        });
        return;
    }
    if (offer && receiveAudio) {
        GArray *transceivers = nullptr;
        g_signal_emit_by_name(m_webrtc, "get-transceivers", &transceivers);
        const bool none = !transceivers || transceivers->len == 0;
        if (transceivers)
            g_array_unref(transceivers);
        if (none)
            addReceiveOnlyTransceiver();
    }
    const char *field = offer ? "offer" : "answer";
    GstPromise *promise = promiseCalling([pending, prefix, field](GstPromise *done) {
        std::optional<QString> error = promiseError(done);
        RtcSessionDescription description;
        if (!error) {
            GstWebRTCSessionDescription *reply = nullptr;
            const GstStructure *structure = gst_promise_get_reply(done);
            if (structure &&
                gst_structure_get(structure, field, gst_webrtc_session_description_get_type(), &reply,
                                  nullptr) &&
                reply) {
                gchar *text = gst_sdp_message_as_text(reply->sdp);
                description = RtcSessionDescription(QString::fromLatin1(field), QString::fromUtf8(text));
                g_free(text);
                gst_webrtc_session_description_free(reply);
            } else {
                error = QStringLiteral("aucune description");
            }
        }
        GstRtcThread::postToQt([pending, prefix, error, description] {
            if (error)
                pending->fail(std::make_exception_ptr(AppError(prefix + *error)));
            else
                pending->succeed(description);
        });
    });
    g_signal_emit_by_name(m_webrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
    gst_promise_unref(promise);
}

void GstConnectionCore::setDescription(bool local, int type, QByteArray sdp,
                                       std::shared_ptr<RtcPending<void>> pending) {
    const QString prefix = local ? QStringLiteral("Description locale refusée : ")
                                 : QStringLiteral("Description distante refusée : ");
    GstSDPMessage *message = nullptr;
    if (!m_webrtc || gst_sdp_message_new_from_text(sdp.constData(), &message) != GST_SDP_OK) {
        if (message)
            gst_sdp_message_free(message);
        GstRtcThread::postToQt([pending, prefix] {
            pending->fail(std::make_exception_ptr(AppError(prefix + QStringLiteral("SDP illisible"))));
        });
        return;
    }
    if (!local) {
        GstSDPMessage *copy = nullptr;
        gst_sdp_message_copy(message, &copy);
        std::lock_guard lock(m_sdpMutex);
        if (m_remoteSdp)
            gst_sdp_message_free(m_remoteSdp);
        m_remoteSdp = copy;
    }
    GstWebRTCSessionDescription *description = gst_webrtc_session_description_new(type, message);
    const RtcSessionDescription applied(QString::fromLatin1(type == GstWebRtc::SdpOffer    ? "offer"
                                                            : type == GstWebRtc::SdpAnswer ? "answer"
                                                                                           : "pranswer"),
                                        QString::fromUtf8(sdp));
    GstPromise *promise = promiseCalling([link = m_link, pending, prefix, local, applied](GstPromise *done) {
        const std::optional<QString> error = promiseError(done);
        GstRtcThread::postToQt([link, pending, prefix, local, applied, error] {
            if (error) {
                pending->fail(std::make_exception_ptr(AppError(prefix + *error)));
                return;
            }
            if (link->target)
                link->target->handleDescriptionSet(local, applied);
            pending->succeed();
        });
    });
    g_signal_emit_by_name(m_webrtc, local ? "set-local-description" : "set-remote-description", description,
                          promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
}

void GstConnectionCore::addIceCandidate(int mLineIndex, QByteArray candidate) {
    if (m_webrtc)
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mLineIndex), candidate.constData());
}

void GstConnectionCore::teardown() {
    std::vector<std::weak_ptr<GstCapture>> captures;
    std::vector<std::shared_ptr<GstSendPort>> ports;
    std::vector<std::shared_ptr<GstRemoteTrack>> tracks;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        captures.swap(m_captures);
        ports.swap(m_ports);
        tracks.swap(m_remoteTracks);
    }
    for (size_t i = 0; i < captures.size(); ++i) {
        if (const std::shared_ptr<GstCapture> capture = captures[i].lock())
            capture->detach(ports[i]);
        ports[i]->close();
    }
    // The room plays on: this connection's tracks leave its output first, so that none of their
    // decoding threads waits on it while the pipeline stops.
    for (const std::shared_ptr<GstRemoteTrack> &track : tracks)
        track->stopPlaying();
    if (m_pipeline) {
        stopSctpInput(m_pipeline);
        if (m_webrtc)
            drainConnectionThread(m_webrtc);
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    }
    for (gulong handler : m_handlers)
        g_signal_handler_disconnect(m_webrtc, handler);
    m_handlers.clear();
    // Taken once the pipeline has stopped: no channel can be added any more.
    std::vector<std::shared_ptr<GstChannelCore>> channels;
    {
        std::lock_guard lock(m_mutex);
        channels.swap(m_channels);
    }
    for (const std::shared_ptr<GstChannelCore> &channel : channels) {
        for (gulong handler : channel->handlers)
            g_signal_handler_disconnect(channel->channel, handler);
        channel->handlers.clear();
        g_object_unref(channel->channel);
        channel->channel = nullptr;
    }
    if (m_pipeline) {
        GstBus *bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        GstRtcUtil::releasePipeline(m_pipeline);
    }
    m_pipeline = nullptr;
    m_webrtc = nullptr;
    // The last connection of a stack that has gone takes the room's output down with it, here.
    m_room.reset();
    std::lock_guard lock(m_sdpMutex);
    if (m_remoteSdp)
        gst_sdp_message_free(m_remoteSdp);
    m_remoteSdp = nullptr;
}

// ---- GStreamer's threads -------------------------------------------------------------------------

void GstConnectionCore::onIceCandidate(GstElement *, guint mLineIndex, gchar *candidate, gpointer data) {
    const QString text = QString::fromUtf8(candidate);
    static_cast<GstConnectionCore *>(data)->post(
        [mLineIndex, text](GstRtcPeerConnection &pc) { pc.handleIceCandidate(int(mLineIndex), text); });
}

void GstConnectionCore::onStateNotify(GObject *webrtc, GParamSpec *property, gpointer data) {
    int state = 0;
    g_object_get(webrtc, property->name, &state, nullptr);
    auto *self = static_cast<GstConnectionCore *>(data);
    if (g_strcmp0(property->name, "signaling-state") == 0) {
        self->post([state](GstRtcPeerConnection &pc) { pc.handleSignalingState(state); });
        return;
    }
    if (state == GstWebRtc::PcConnected) {
        // From now on nothing holds the sent frames back: the capture may hand them over.
        std::lock_guard lock(self->m_mutex);
        self->m_connected = true;
        for (const std::shared_ptr<GstSendPort> &port : self->m_ports)
            port->setConnected();
    }
    self->post([state](GstRtcPeerConnection &pc) { pc.handleConnectionState(state); });
}

GstBusSyncReply GstConnectionCore::onBusMessage(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<GstConnectionCore *>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        if (GST_IS_ELEMENT(GST_MESSAGE_SRC(message))) {
            auto *levels = static_cast<GstRemoteTrack *>(
                g_object_get_qdata(G_OBJECT(GST_MESSAGE_SRC(message)), remoteTrackQuark()));
            const std::optional<float> peak = levels ? GstRtcUtil::levelPeak(message) : std::nullopt;
            if (peak)
                levels->decoded.offer(*peak);
        }
        break;
    case GST_MESSAGE_LATENCY:
        // A new branch (a remote track) changes the latency the pipeline must hold.
        GstRtcThread::run([core = self->shared_from_this()] {
            if (core->m_pipeline)
                gst_bin_recalculate_latency(GST_BIN(core->m_pipeline));
        });
        break;
    default:
        break;
    }
    return GST_BUS_DROP;
}
