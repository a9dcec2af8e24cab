/*
 * Turns an SDP audio line into the Opus caps that answer it, and finds the audio-level extension's
 * id in RTP caps. One helper writes the extension for both the stack's own caps and the answer's,
 * so the two share a layout. The id read back from a received pad's caps is what the packet probe
 * looks for in RTP headers. Apart from one cached quark, no state is kept.
 */
#include "voice/rtc/gst_rtc_media.h"

#include <QByteArray>
#include <QString>

namespace GstRtcMedia {

GQuark remoteTrackQuark() {
    static const GQuark quark = g_quark_from_static_string("zvr-remote-track");
    return quark;
}

void setAudioLevelExtension(GstCaps *caps, int id) {
    GValue extension = G_VALUE_INIT;
    gst_value_array_init(&extension, 3);
    // The order matters: audioLevelExtensionId reads the URI from index 1, after the direction.
    for (const char *part : {"", kAudioLevelUri, "vad=on"}) {
        GValue text = G_VALUE_INIT;
        g_value_init(&text, G_TYPE_STRING);
        g_value_set_string(&text, part);
        // The array takes over the string, so `text` must not be unset here.
        gst_value_array_append_and_take_value(&extension, &text);
    }
    // The caps keep a copy, so the array is still ours to unset. Id 1 gives the field `extmap-1`.
    gst_caps_set_value(caps, QByteArray("extmap-" + QByteArray::number(id)).constData(), &extension);
    g_value_unset(&extension);
}

GstCaps *opusRtpCaps() {
    GstCaps *caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name",
                                        G_TYPE_STRING, "OPUS", "clock-rate", G_TYPE_INT, 48000, "payload",
                                        G_TYPE_INT, kOpusPayloadType, "encoding-params", G_TYPE_STRING, "2",
                                        "usedtx", G_TYPE_STRING, "1", nullptr);
    setAudioLevelExtension(caps, kAudioLevelExtensionId);
    return caps;
}

GstCaps *answerCapsFor(const GstSDPMedia *media) {
    if (g_strcmp0(gst_sdp_media_get_media(media), "audio") != 0)
        return nullptr;
    // Negative means no Opus yet, since 0 is a valid payload type.
    int payload = -1;
    int extension = 0;
    for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
        const GstSDPAttribute *attribute = gst_sdp_media_get_attribute(media, i);
        const QString value = QString::fromUtf8(attribute->value ? attribute->value : "");
        const QString first = value.section(QLatin1Char(' '), 0, 0);
        const QString second = value.section(QLatin1Char(' '), 1, 1);
        // "111 opus/48000/2" splits into "111" and "opus/48000/2", giving payload 111. The first
        // Opus entry wins; for the extension, the last match does. An id such as "3/recvonly"
        // loses its direction and gives 3.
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
                                        G_TYPE_INT, payload, "encoding-params", G_TYPE_STRING, "2", "usedtx",
                                        G_TYPE_STRING, "1", nullptr);
    if (extension > 0)
        setAudioLevelExtension(caps, extension);
    return caps;
}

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
        // `extmap-3` gives 3.
        if (uri && g_strcmp0(uri, kAudioLevelUri) == 0)
            return atoi(name + strlen("extmap-"));
    }
    return 0;
}

} // namespace GstRtcMedia
