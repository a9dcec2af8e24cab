#pragma once

#include "voice/rtc/gst_rtc_stack.h"

#include <gst/gst.h>
#include <memory>
#include <mutex>

/// The one pipeline of a stack's connections: their webrtcbins, and the audio they receive mixed into
/// one output, so that a room of several members plays through one sound-server stream instead of
/// one per member. Made by the first connection of the stack and gone with the last one. Control
/// thread and GStreamer's threads only.
class GstRoomPipeline : public std::enable_shared_from_this<GstRoomPipeline> {
public:
    explicit GstRoomPipeline(GstRtcSettings settings);
    /// Where the last connection lets it go: the control thread.
    ~GstRoomPipeline();
    GstRoomPipeline(const GstRoomPipeline &) = delete;
    GstRoomPipeline &operator=(const GstRoomPipeline &) = delete;

    /// Control thread: the running pipeline, made at the first call; null when it cannot play.
    GstElement *pipeline();
    /// Any thread: an input of the mixer for one received track, with a reference, or null when the
    /// output cannot open (the track then ends in a fake sink and its connection goes on).
    GstPad *requestOutputPad();
    /// Control thread: the input takes no more audio. What is pushed into it returns at once, so that
    /// the branch that feeds it can be stopped.
    static void stopOutputPad(GstPad *pad);
    /// Control thread: gives an input back (and its reference).
    void releaseOutputPad(GstPad *pad);

private:
    static GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer self);
    bool openOutput();

    GstRtcSettings m_settings;
    GstElement *m_pipeline = nullptr;
    bool m_failed = false;
    std::mutex m_mutex; ///< guards the output, which GStreamer's threads open
    GstElement *m_mixer = nullptr;
};
