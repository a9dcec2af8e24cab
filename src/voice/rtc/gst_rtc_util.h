#pragma once

#include <QString>
#include <gst/gst.h>
#include <optional>

// Small GStreamer helpers shared by the capture and the connections.
namespace GstRtcUtil {

/// A new element of `factory`, or null when its plugin is missing.
GstElement *make(const char *factory, const char *name = nullptr);
/// The text of an error message.
QString errorText(GstMessage *message);
/// The largest channel peak of a `level` element message as a linear value 0..1; nothing for
/// another message or an empty one.
std::optional<float> levelPeak(GstMessage *message);
/// Converts a level in dB (0 is full scale) to a linear value 0..1.
float linearFromDb(double db);
/// A new pipeline, counted until `releasePipeline` unreferences it.
GstElement *newPipeline(const char *name);
void releasePipeline(GstElement *pipeline);
/// The pipelines made and not yet released.
int pipelineCount();

/// Sets a property when the element has it (optional tuning of elements that vary by platform).
void setIfPresent(GstElement *element, const char *property, const char *value);

} // namespace GstRtcUtil
