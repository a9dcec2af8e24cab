// The data channels of a connection, opened by either side. Control thread and GStreamer's threads;
// their events reach the Qt objects through posted events.

#include "voice/rtc/gst_rtc_connection.h"

#include "voice/rtc/gst_webrtc_api.h"

namespace {

// The event captures the link rather than the core, so it can still run after the teardown has
// released the channel; the target is looked up only once on the Qt thread.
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
    // Copied here because the text belongs to the signal's emission, while the event runs later on
    // another thread.
    const QByteArray bytes(text);
    postToChannel(static_cast<GstChannelCore *>(channel),
                  [bytes](GstRtcDataChannel &c) { c.handleMessage(bytes, true); });
}

void channelData(GObject *, GBytes *data, gpointer channel) {
    // With null data the size stays 0, so an empty message is still delivered.
    gsize size = 0;
    const auto *raw = static_cast<const char *>(data ? g_bytes_get_data(data, &size) : nullptr);
    const QByteArray bytes(raw, qsizetype(size));
    postToChannel(static_cast<GstChannelCore *>(channel),
                  [bytes](GstRtcDataChannel &c) { c.handleMessage(bytes, false); });
}

} // namespace

void GstConnectionCore::createDataChannel(QByteArray label, std::shared_ptr<GstChannelCore> channel) {
    GObject *created = nullptr;
    if (m_webrtc) {
        GstStructure *options =
            gst_structure_new("application/data-channel", "ordered", G_TYPE_BOOLEAN, TRUE, nullptr);
        g_signal_emit_by_name(m_webrtc, "create-data-channel", label.constData(), options, &created);
        gst_structure_free(options);
    }
    // Without a webrtcbin, or when it makes no channel, the Qt object is told it closed; the core
    // keeps a null channel, which turns later sends into no-ops.
    if (!created) {
        GstRtcThread::postToQt([link = channel->link] {
            if (link->target)
                link->target->handleClosed();
        });
        return;
    }
    channel->channel = created;
    {
        // Listed before its signals are watched: the list keeps the core alive for the handlers'
        // raw pointer, and the teardown finds it there to release.
        std::lock_guard lock(m_mutex);
        m_channels.push_back(channel);
    }
    watchChannel(channel);
}

void GstChannelCore::send(const QByteArray &data, bool text) {
    if (!channel)
        return;
    // Text goes as a C string and so ends at its first zero byte, while binary data carries its
    // length: the five bytes `ab\0cd` leave as two in text, as five in data.
    if (text) {
        g_signal_emit_by_name(channel, "send-string", data.constData());
    } else {
        GBytes *bytes = g_bytes_new(data.constData(), gsize(data.size()));
        g_signal_emit_by_name(channel, "send-data", bytes);
        g_bytes_unref(bytes);
    }
}

void GstConnectionCore::onDataChannel(GstElement *, GObject *created, gpointer data) {
    auto *self = static_cast<GstConnectionCore *>(data);
    auto channel = std::make_shared<GstChannelCore>();
    // The signal only lends the channel; this reference is the one the teardown drops.
    channel->channel = G_OBJECT(g_object_ref(created));
    channel->link = std::make_shared<GstQtLink<GstRtcDataChannel>>();
    gchar *label = nullptr;
    g_object_get(created, "label", &label, nullptr);
    const QString name = QString::fromUtf8(label);
    g_free(label);
    {
        // `teardown` sets `m_closing` under this same lock and empties the list only after the
        // pipeline has stopped, so a channel pushed before the check is released either way.
        std::lock_guard lock(self->m_mutex);
        self->m_channels.push_back(channel);
        if (self->m_closing)
            return; // kept for the teardown to release, never shown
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
    // Read after the handlers are connected, so an opening in between is not missed, though it may
    // then be posted twice.
    g_object_get(object, "ready-state", &state, nullptr);
    if (state == GstWebRtc::ChannelOpen)
        channelOpened(object, core);
}
