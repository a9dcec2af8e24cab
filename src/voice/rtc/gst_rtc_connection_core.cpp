// The GStreamer side of a connection: everything here runs on the control thread or on GStreamer's
// threads, and reaches the Qt objects only through posted events.

#include "voice/rtc/gst_rtc_connection.h"

#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_util.h"
#include "voice/rtc/gst_webrtc_api.h"

#include <gst/app/gstappsrc.h>
#include <gst/rtp/rtp.h>

namespace {

constexpr const char *kAudioLevelUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
constexpr int kAudioLevelExtensionId = 1;
constexpr int kOpusPayloadType = 96;

GQuark levelsQuark() {
    static const GQuark quark = g_quark_from_static_string("zvr-remote-levels");
    return quark;
}

/// The audio-level extension as payloaders write it in their caps (direction, URI, attributes):
/// webrtcbin refuses sink caps that differ from the codec preferences.
void setAudioLevelExtension(GstCaps *caps, int id) {
    GValue extension = G_VALUE_INIT;
    gst_value_array_init(&extension, 3);
    for (const char *part : {"", kAudioLevelUri, "vad=on"}) {
        GValue text = G_VALUE_INIT;
        g_value_init(&text, G_TYPE_STRING);
        g_value_set_string(&text, part);
        gst_value_array_append_and_take_value(&extension, &text);
    }
    gst_caps_set_value(caps, QByteArray("extmap-" + QByteArray::number(id)).constData(), &extension);
    g_value_unset(&extension);
}

/// Opus over RTP as this stack sends and receives it, with the audio-level extension.
GstCaps *opusRtpCaps() {
    GstCaps *caps =
        gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name",
                            G_TYPE_STRING, "OPUS", "clock-rate", G_TYPE_INT, 48000, "payload", G_TYPE_INT,
                            kOpusPayloadType, "encoding-params", G_TYPE_STRING, "2", nullptr);
    setAudioLevelExtension(caps, kAudioLevelExtensionId);
    return caps;
}

/// What an answer takes for an offered audio line that no own track sends on: Opus at the offer's
/// payload type with the offer's audio-level extension, and no other extension. Without it webrtcbin
/// answers without the extension, and the far side's levels never arrive.
GstCaps *answerCapsFor(const GstSDPMedia *media) {
    if (g_strcmp0(gst_sdp_media_get_media(media), "audio") != 0)
        return nullptr;
    int payload = -1;
    int extension = 0;
    for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
        const GstSDPAttribute *attribute = gst_sdp_media_get_attribute(media, i);
        const QString value = QString::fromUtf8(attribute->value ? attribute->value : "");
        const QString first = value.section(QLatin1Char(' '), 0, 0);
        const QString second = value.section(QLatin1Char(' '), 1, 1);
        if (g_strcmp0(attribute->key, "rtpmap") == 0 && payload < 0 &&
            second.section(QLatin1Char('/'), 0, 0).compare(QLatin1String("opus"), Qt::CaseInsensitive) == 0)
            payload = first.toInt();
        else if (g_strcmp0(attribute->key, "extmap") == 0 && second == QLatin1String(kAudioLevelUri))
            extension = first.section(QLatin1Char('/'), 0, 0).toInt();
    }
    if (payload < 0)
        return nullptr;
    GstCaps *caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name",
                                        G_TYPE_STRING, "OPUS", "clock-rate", G_TYPE_INT, 48000, "payload",
                                        G_TYPE_INT, payload, "encoding-params", G_TYPE_STRING, "2", nullptr);
    if (extension > 0)
        setAudioLevelExtension(caps, extension);
    return caps;
}

/// The id of the audio-level extension among the `extmap-N` fields of RTP caps (a plain URI, or an
/// array of direction, URI and attributes), 0 when there is none.
int audioLevelExtensionId(const GstStructure *caps) {
    for (int i = 0; i < gst_structure_n_fields(caps); ++i) {
        const gchar *name = gst_structure_nth_field_name(caps, guint(i));
        if (!g_str_has_prefix(name, "extmap-"))
            continue;
        const GValue *value = gst_structure_get_value(caps, name);
        const gchar *uri = nullptr;
        if (G_VALUE_HOLDS_STRING(value))
            uri = g_value_get_string(value);
        else if (GST_VALUE_HOLDS_ARRAY(value) && gst_value_array_get_size(value) >= 2 &&
                 G_VALUE_HOLDS_STRING(gst_value_array_get_value(value, 1)))
            uri = g_value_get_string(gst_value_array_get_value(value, 1));
        if (uri && g_strcmp0(uri, kAudioLevelUri) == 0)
            return atoi(name + strlen("extmap-"));
    }
    return 0;
}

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
        const QString text = QString::fromUtf8(error->message);
        g_error_free(error);
        return text;
    }
    return std::nullopt;
}

void postToChannel(GstChannelCore *channel, std::function<void(GstRtcDataChannel &)> event) {
    GstRtcThread::postToQt([link = channel->link, event = std::move(event)] {
        if (link->target)
            event(*link->target);
    });
}

void channelOpened(GObject *, gpointer channel) {
    postToChannel(static_cast<GstChannelCore *>(channel), [](GstRtcDataChannel &c) { c.handleOpened(); });
}

void channelClosed(GObject *, gpointer channel) {
    postToChannel(static_cast<GstChannelCore *>(channel), [](GstRtcDataChannel &c) { c.handleClosed(); });
}

void channelText(GObject *, gchar *text, gpointer channel) {
    const QByteArray bytes(text);
    postToChannel(static_cast<GstChannelCore *>(channel),
                  [bytes](GstRtcDataChannel &c) { c.handleMessage(bytes, true); });
}

void channelData(GObject *, GBytes *data, gpointer channel) {
    gsize size = 0;
    const auto *raw = static_cast<const char *>(data ? g_bytes_get_data(data, &size) : nullptr);
    const QByteArray bytes(raw, qsizetype(size));
    postToChannel(static_cast<GstChannelCore *>(channel),
                  [bytes](GstRtcDataChannel &c) { c.handleMessage(bytes, false); });
}

template <typename Fn> GstPromise *promiseCalling(Fn fn) {
    auto *callback = new Fn(std::move(fn));
    return gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) { (*static_cast<Fn *>(data))(promise); }, callback,
        [](gpointer data) { delete static_cast<Fn *>(data); });
}

} // namespace

GstConnectionCore::GstConnectionCore(Link link, GstRtcSettings settings, RtcIceServerUris iceServers)
    : m_link(std::move(link)), m_settings(std::move(settings)), m_iceServers(std::move(iceServers)) {}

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
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
    if (m_settings.loopbackOnly) {
        GObject *agent = nullptr;
        g_object_get(m_webrtc, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean added = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &added);
            g_object_unref(agent);
        }
    } else {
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
    GstElement *source = GstRtcUtil::make("appsrc");
    GstElement *payloader = GstRtcUtil::make("rtpopuspay");
    if (!source || !payloader) {
        for (GstElement *e : {source, payloader}) {
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        }
        return;
    }
    GstCaps *opus = gst_caps_from_string("audio/x-opus,channel-mapping-family=0,channels=1,rate=48000");
    g_object_set(source, "caps", opus, "is-live", TRUE, "do-timestamp", TRUE, "format", GST_FORMAT_TIME,
                 "max-bytes", guint64(64 * 1024), nullptr);
    gst_caps_unref(opus);
    // A connection that does not keep up drops its oldest frames instead of holding up the others.
    GstRtcUtil::setIfPresent(source, "leaky-type", "downstream");
    const guint ssrc = g_random_int();
    g_object_set(payloader, "pt", guint(kOpusPayloadType), "ssrc", ssrc, nullptr);
    if (GstRTPHeaderExtension *extension = gst_rtp_header_extension_create_from_uri(kAudioLevelUri)) {
        gst_rtp_header_extension_set_id(extension, kAudioLevelExtensionId);
        g_signal_emit_by_name(payloader, "add-extension", extension);
        gst_object_unref(extension);
    }
    gst_bin_add_many(GST_BIN(m_pipeline), source, payloader, nullptr);
    gst_element_link(source, payloader);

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
    gst_object_unref(sinkPad);
    gst_element_sync_state_with_parent(payloader);
    gst_element_sync_state_with_parent(source);

    {
        std::lock_guard lock(m_mutex);
        m_captures.push_back(capture);
        m_appSources.push_back(source);
    }
    capture->attach(source);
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

void GstConnectionCore::createDataChannel(QByteArray label, std::shared_ptr<GstChannelCore> channel) {
    GObject *created = nullptr;
    if (m_webrtc) {
        GstStructure *options =
            gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN, TRUE, nullptr);
        g_signal_emit_by_name(m_webrtc, "create-data-channel", label.constData(), options, &created);
        gst_structure_free(options);
    }
    if (!created) {
        GstRtcThread::postToQt([link = channel->link] {
            if (link->target)
                link->target->handleClosed();
        });
        return;
    }
    channel->channel = created;
    {
        std::lock_guard lock(m_mutex);
        m_channels.push_back(channel);
    }
    watchChannel(channel);
}

void GstChannelCore::send(const QByteArray &data, bool text) {
    if (!channel)
        return;
    if (text) {
        g_signal_emit_by_name(channel, "send-string", data.constData());
    } else {
        GBytes *bytes = g_bytes_new(data.constData(), gsize(data.size()));
        g_signal_emit_by_name(channel, "send-data", bytes);
        g_bytes_unref(bytes);
    }
}

void GstConnectionCore::teardown() {
    std::vector<std::weak_ptr<GstCapture>> captures;
    std::vector<GstElement *> sources;
    std::vector<std::shared_ptr<GstChannelCore>> channels;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        captures.swap(m_captures);
        sources.swap(m_appSources);
        channels.swap(m_channels);
    }
    for (size_t i = 0; i < captures.size(); ++i) {
        if (const std::shared_ptr<GstCapture> capture = captures[i].lock())
            capture->detach(sources[i]);
    }
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    for (gulong handler : m_handlers)
        g_signal_handler_disconnect(m_webrtc, handler);
    m_handlers.clear();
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
    {
        std::lock_guard lock(m_mutex);
        m_remoteMeters.clear();
    }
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
    if (g_strcmp0(property->name, "signaling-state") == 0)
        self->post([state](GstRtcPeerConnection &pc) { pc.handleSignalingState(state); });
    else
        self->post([state](GstRtcPeerConnection &pc) { pc.handleConnectionState(state); });
}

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

    // queue → depayloader → decoder → convert → resample → S16 48 kHz mono → level → the output.
    // Anything else than Opus, and audio when the output cannot open, ends in a fake sink so the
    // connection goes on.
    std::vector<GstElement *> chain;
    GstElement *meter = nullptr;
    if (opus) {
        chain = {GstRtcUtil::make("queue"),         GstRtcUtil::make("rtpopusdepay"),
                 GstRtcUtil::make("opusdec"),       GstRtcUtil::make("audioconvert"),
                 GstRtcUtil::make("audioresample"), GstRtcUtil::make("capsfilter"),
                 GstRtcUtil::make("level")};
        if (std::any_of(chain.begin(), chain.end(), [](GstElement *e) { return !e; })) {
            for (GstElement *e : chain) {
                if (e)
                    gst_object_unref(gst_object_ref_sink(e));
            }
            chain.clear();
        } else {
            GstCaps *format =
                gst_caps_from_string("audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved");
            g_object_set(chain[5], "caps", format, nullptr);
            gst_caps_unref(format);
            meter = chain.back();
            g_object_set(meter, "interval", guint64(50 * GST_MSECOND), "post-messages", TRUE, nullptr);
            g_object_set_qdata(G_OBJECT(meter), levelsQuark(), levels.get());
            GstPad *measured = gst_element_get_static_pad(meter, "src");
            gst_pad_add_probe(measured, GST_PAD_PROBE_TYPE_BUFFER, &GstConnectionCore::onDecoded,
                              levels.get(), nullptr);
            gst_object_unref(measured);
        }
    }
    GstElement *output = nullptr;
    if (meter) {
        output = GstRtcUtil::make(m_settings.playbackElement.toUtf8().constData());
        if (output && !m_settings.playbackDevice.isEmpty())
            g_object_set(output, "device", m_settings.playbackDevice.toUtf8().constData(), nullptr);
        if (output && gst_element_set_state(output, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(output, GST_STATE_NULL);
            gst_object_unref(gst_object_ref_sink(output));
            output = nullptr;
        }
    }
    if (!output) {
        output = GstRtcUtil::make("fakesink");
        g_object_set(output, "sync", FALSE, "async", FALSE, nullptr);
    }
    chain.push_back(output);
    for (GstElement *element : chain)
        gst_bin_add(GST_BIN(m_pipeline), element);
    for (size_t i = 1; i < chain.size(); ++i)
        gst_element_link(chain[i - 1], chain[i]);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        gst_element_sync_state_with_parent(*it);
    GstPad *first = gst_element_get_static_pad(chain.front(), "sink");
    gst_pad_link(pad, first);
    gst_object_unref(first);
    if (levels->extensionId > 0)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &GstConnectionCore::onRtpPacket, levels.get(),
                          nullptr);
    m_remoteMeters.emplace_back(meter, levels);
    if (meter)
        post([mid, levels](GstRtcPeerConnection &pc) { pc.handleTrack(mid, levels); });
}

GstPadProbeReturn GstConnectionCore::onRtpPacket(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto *levels = static_cast<GstRemoteTrack *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!buffer || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp))
        return GST_PAD_PROBE_OK;
    gpointer payload = nullptr;
    guint size = 0;
    if (gst_rtp_buffer_get_extension_onebyte_header(&rtp, guint8(levels->extensionId), 0, &payload, &size) &&
        size >= 1) {
        // The level is in -dBov, 127 meaning silence.
        const int level = static_cast<const guint8 *>(payload)[0] & 0x7f;
        levels->announced.offer(level >= 127 ? 0.0f : GstRtcUtil::linearFromDb(-double(level)));
    }
    gst_rtp_buffer_unmap(&rtp);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstConnectionCore::onDecoded(GstPad *, GstPadProbeInfo *info, gpointer data) {
    if (GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info))
        static_cast<GstRemoteTrack *>(data)->feedRelays(buffer);
    return GST_PAD_PROBE_OK;
}

void GstRemoteTrack::relayTo(const std::shared_ptr<GstCapture> &relay) {
    std::lock_guard lock(m_mutex);
    m_relays.push_back(relay);
}

void GstRemoteTrack::feedRelays(GstBuffer *decoded) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_relays, [decoded](const std::weak_ptr<GstCapture> &weak) {
        const std::shared_ptr<GstCapture> relay = weak.lock();
        if (relay)
            relay->pushDecoded(decoded);
        return !relay;
    });
}

void GstConnectionCore::onDataChannel(GstElement *, GObject *created, gpointer data) {
    auto *self = static_cast<GstConnectionCore *>(data);
    auto channel = std::make_shared<GstChannelCore>();
    channel->channel = G_OBJECT(g_object_ref(created));
    channel->link = std::make_shared<GstQtLink<GstRtcDataChannel>>();
    gchar *label = nullptr;
    g_object_get(created, "label", &label, nullptr);
    const QString name = QString::fromUtf8(label);
    g_free(label);
    {
        std::lock_guard lock(self->m_mutex);
        if (self->m_closing) {
            g_object_unref(channel->channel);
            return;
        }
        self->m_channels.push_back(channel);
    }
    // The channel's Qt object is made by this event, before any of the channel's own events.
    self->post([name, channel](GstRtcPeerConnection &pc) { pc.handleDataChannel(name, channel); });
    self->watchChannel(channel);
}

void GstConnectionCore::watchChannel(const std::shared_ptr<GstChannelCore> &channel) {
    GObject *object = channel->channel;
    GstChannelCore *core = channel.get();
    channel->handlers = {
        g_signal_connect(object, "on-open", G_CALLBACK(&channelOpened), core),
        g_signal_connect(object, "on-close", G_CALLBACK(&channelClosed), core),
        g_signal_connect(object, "on-message-string", G_CALLBACK(&channelText), core),
        g_signal_connect(object, "on-message-data", G_CALLBACK(&channelData), core),
    };
    // A channel the far side opened may be open already.
    int state = 0;
    g_object_get(object, "ready-state", &state, nullptr);
    if (state == GstWebRtc::ChannelOpen)
        channelOpened(object, core);
}

GstBusSyncReply GstConnectionCore::onBusMessage(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<GstConnectionCore *>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT:
        if (GST_IS_ELEMENT(GST_MESSAGE_SRC(message))) {
            auto *levels = static_cast<GstRemoteTrack *>(
                g_object_get_qdata(G_OBJECT(GST_MESSAGE_SRC(message)), levelsQuark()));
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
