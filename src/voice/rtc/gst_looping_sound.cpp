#include "voice/rtc/gst_looping_sound.h"

#include "utils/wav_header.h"
#include "voice/rtc/gst_rtc_stack.h"
#include "voice/rtc/gst_rtc_thread.h"
#include "voice/rtc/gst_rtc_util.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <gst/app/gstappsrc.h>

/// One playback of the sound: made, run and torn down on the control thread; its source is fed
/// from GStreamer's streaming thread.
struct GstLoopingPipeline {
    std::shared_ptr<const GstLoopingSound::Samples> samples;
    GstElement *pipeline = nullptr;
    // Streaming thread only.
    qsizetype offset = 0;
    guint64 framesPushed = 0;
};

namespace {

/// Each push carries this much of the sound: small enough that a stop is heard at once, large
/// enough that the streaming thread wakes rarely.
constexpr int kChunkMs = 50;

void feed(GstAppSrc *source, guint, gpointer data) {
    auto *playback = static_cast<GstLoopingPipeline *>(data);
    const GstLoopingSound::Samples &samples = *playback->samples;
    const qsizetype frameBytes = qsizetype(samples.channels) * 2;
    const qsizetype frames = std::max<qsizetype>(1, qsizetype(samples.rate) * kChunkMs / 1000);
    const qsizetype bytes = frames * frameBytes;
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, gsize(bytes), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // Round and round the sound: the end of one pass is followed by the start of the next.
    qsizetype written = 0;
    while (written < bytes) {
        const qsizetype take = std::min(bytes - written, samples.pcm.size() - playback->offset);
        std::memcpy(map.data + written, samples.pcm.constData() + playback->offset, size_t(take));
        written += take;
        playback->offset = (playback->offset + take) % samples.pcm.size();
    }
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(playback->framesPushed, GST_SECOND, guint64(samples.rate));
    playback->framesPushed += guint64(frames);
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(playback->framesPushed, GST_SECOND, guint64(samples.rate)) -
        GST_BUFFER_PTS(buffer);
    gst_app_src_push_buffer(source, buffer);
}

GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer) {
    // An output that fails stops the stream: the sound stays silent, as a sound that cannot play
    // does, and the log says why. Nothing else on the bus is of use, and a bus nobody drains keeps
    // what it is sent.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        qWarning("Looping sound: %s", qUtf8Printable(GstRtcUtil::errorText(message)));
    return GST_BUS_DROP;
}

void startPlayback(GstLoopingPipeline &playback, const QString &element, const QString &device,
                   double volume) {
    using GstRtcUtil::make;
    GstElement *source = make("appsrc", "sound");
    GstElement *convert = make("audioconvert");
    GstElement *resample = make("audioresample");
    GstElement *gain = make("volume");
    GstElement *output = make(element.toUtf8().constData(), "output");
    GstElement *elements[] = {source, convert, resample, gain, output};
    if (std::any_of(std::begin(elements), std::end(elements), [](GstElement *e) { return !e; })) {
        for (GstElement *e : elements) {
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        }
        return;
    }
    const GstLoopingSound::Samples &samples = *playback.samples;
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                        samples.rate, "channels", G_TYPE_INT, samples.channels, "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    const guint64 chunkBytes = guint64(samples.rate) * guint64(samples.channels) * 2 * kChunkMs / 1000;
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "is-live", FALSE, "max-bytes",
                 4 * chunkBytes, nullptr);
    gst_caps_unref(caps);
    GstAppSrcCallbacks callbacks = {};
    callbacks.need_data = &feed;
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, &playback, nullptr);
    g_object_set(gain, "volume", std::clamp(volume, 0.0, 1.0), nullptr);
    if (!device.isEmpty())
        g_object_set(output, "device", device.toUtf8().constData(), nullptr);
    GstRtcUtil::setIfPresent(output, "client-name", "Zentrovia Messenger");

    playback.pipeline = GstRtcUtil::newPipeline("zvr-looping-sound");
    gst_bin_add_many(GST_BIN(playback.pipeline), source, convert, resample, gain, output, nullptr);
    gst_element_link_many(source, convert, resample, gain, output, nullptr);
    GstBus *bus = gst_element_get_bus(playback.pipeline);
    gst_bus_set_sync_handler(bus, &onBusMessage, nullptr, nullptr);
    gst_object_unref(bus);
    gst_element_set_state(playback.pipeline, GST_STATE_PLAYING);
}

void stopPlayback(GstLoopingPipeline &playback) {
    if (!playback.pipeline)
        return;
    // Down to NULL first: that joins the streaming thread, the only other user of `playback`.
    gst_element_set_state(playback.pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(playback.pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    GstRtcUtil::releasePipeline(playback.pipeline);
    playback.pipeline = nullptr;
}

} // namespace

GstLoopingSound::GstLoopingSound(QString device, QString element, QObject *parent)
    : LoopingSound(parent), m_device(std::move(device)),
      m_element(element.isEmpty() ? GstRtcSettings::defaults().playbackElement : std::move(element)) {
    // GStreamer's first start in a new profile scans every plugin, seconds on a slow machine: it runs
    // now on the audio layer's thread, so that the first play is heard at once.
    GstRtcThread::run([] {});
}

GstLoopingSound::~GstLoopingSound() {
    stop();
}

void GstLoopingSound::play(const QString &resource, double volume) {
    stop();
    if (resource != m_resource) {
        m_resource = resource;
        QFile file(resource);
        m_samples = file.open(QIODevice::ReadOnly) ? readWav(file.readAll()) : nullptr;
    }
    if (!m_samples)
        return;
    auto playback = std::make_shared<GstLoopingPipeline>();
    playback->samples = m_samples;
    m_pipeline = playback;
    GstRtcThread::run([playback, element = m_element, device = m_device, volume] {
        startPlayback(*playback, element, device, volume);
    });
}

void GstLoopingSound::stop() {
    if (!m_pipeline)
        return;
    GstRtcThread::run([playback = std::exchange(m_pipeline, {})] { stopPlayback(*playback); });
}

std::shared_ptr<const GstLoopingSound::Samples> GstLoopingSound::readWav(const QByteArray &file) {
    const std::optional<WavHeader::Info> header = WavHeader::read(file);
    if (!header || header->bitsPerSample != 16 || header->channels < 1 || header->channels > 8 ||
        header->sampleRate < 8000 || header->sampleRate > 192000 ||
        qsizetype(header->dataBytes) > file.size() - WavHeader::kSize)
        return nullptr;
    auto samples = std::make_shared<Samples>();
    samples->rate = header->sampleRate;
    samples->channels = header->channels;
    const qsizetype frameBytes = qsizetype(header->channels) * 2;
    samples->pcm = file.mid(WavHeader::kSize, qsizetype(header->dataBytes) / frameBytes * frameBytes);
    if (samples->pcm.isEmpty())
        return nullptr;
    return samples;
}
