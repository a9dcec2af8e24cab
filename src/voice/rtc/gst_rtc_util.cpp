/*
 * Small helpers for the GStreamer code: a process-wide count of live pipelines, element creation,
 * and the reading of bus messages. Level messages are reduced to one linear peak between 0 and 1,
 * whatever the number of channels.
 */
#include "voice/rtc/gst_rtc_util.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace GstRtcUtil {

namespace {
std::atomic<int> livePipelines{0};
}

GstElement *newPipeline(const char *name) {
    ++livePipelines;
    return gst_pipeline_new(name);
}

// Only gives back the reference: the caller must have brought the pipeline to the NULL state
// before. Each call must match one `newPipeline`, or the count drifts.
void releasePipeline(GstElement *pipeline) {
    gst_object_unref(pipeline);
    --livePipelines;
}

int pipelineCount() {
    return livePipelines;
}

GstElement *make(const char *factory, const char *name) {
    return gst_element_factory_make(factory, name);
}

QString errorText(GstMessage *message) {
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return text;
}

// Silence is reported as minus infinity and gives 0. Otherwise -20 dB gives 0.1, 0 dB gives 1, and
// +6 dB, about 2, is clamped to 1.
float linearFromDb(double db) {
    if (!std::isfinite(db))
        return 0.0f;
    return std::clamp(float(std::pow(10.0, db / 20.0)), 0.0f, 1.0f);
}

std::optional<float> levelPeak(GstMessage *message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT)
        return std::nullopt;
    const GstStructure *structure = gst_message_get_structure(message);
    if (!structure || !gst_structure_has_name(structure, "level"))
        return std::nullopt;
    const GValue *peaks = gst_structure_get_value(structure, "peak");
    // The level element still reports in a GValueArray.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!peaks || !G_VALUE_HOLDS(peaks, g_value_array_get_type()))
        return std::nullopt;
    const GValueArray *array = static_cast<const GValueArray *>(g_value_get_boxed(peaks));
    if (!array || array->n_values == 0)
        return std::nullopt;
    // The loudest channel wins: peaks of -20 and 0 dB give 1.
    float peak = 0.0f;
    for (guint i = 0; i < array->n_values; ++i)
        peak = std::max(peak, linearFromDb(g_value_get_double(
                                  g_value_array_get_nth(const_cast<GValueArray *>(array), i))));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return peak;
}

// The value comes as text and is converted to the property's own type, so enum nicknames work too.
void setIfPresent(GstElement *element, const char *property, const char *value) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property))
        gst_util_set_object_arg(G_OBJECT(element), property, value);
}

} // namespace GstRtcUtil
