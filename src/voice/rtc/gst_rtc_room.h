#pragma once

#include "voice/rtc/gst_rtc_stack.h"

#include <atomic>
#include <gst/gst.h>
#include <memory>
#include <mutex>

// What the pipelines of one stack (one room or call) share. They all run on the system clock from one
// base time, so that a timestamp names the same moment in each of them and audio passes from one to
// another as it is: the capture's frames into every connection, and every received track into the
// room's one output, where they are mixed into a single stream to the sound server. Handing audio
// over takes no thread of its own: it is pushed through a pad that belongs to no element, on the
// thread that produced it.

/// A source pad of no element, linked to a pad of another pipeline, that a streaming thread pushes
/// into. Made, linked and closed on the control thread.
class GstHandOver {
public:
    /// `caps` (taken) are announced, with the stream start and a time segment from 0, before anything
    /// is pushed; `latencyFrom`, when given, answers the far side's latency queries (the pad of the
    /// producing branch whose upstream decides it).
    GstHandOver(const char *name, GstCaps *caps, GstPad *latencyFrom = nullptr);
    ~GstHandOver();
    GstHandOver(const GstHandOver &) = delete;
    GstHandOver &operator=(const GstHandOver &) = delete;

    /// Control thread: links to `sink` and announces the stream; false when the link is refused.
    bool link(GstPad *sink);
    /// Control thread: nothing passes any more, and a push under way into a flushing far side ends.
    void close();

    /// Streaming thread: pushes `buffer` (taken) at its running time; after `close`, drops it.
    GstFlowReturn push(GstBuffer *buffer);

private:
    static gboolean onQuery(GstPad *pad, GstObject *parent, GstQuery *query);
    static gboolean onEvent(GstPad *pad, GstObject *parent, GstEvent *event);

    GstPad *m_pad = nullptr;
    GstPad *m_latencyFrom = nullptr;
    GstCaps *m_caps = nullptr;
    std::atomic<bool> m_open{false};
};

/// One received track's way into the room's mixer. Control thread, but `push`.
class GstMixInput {
public:
    GstMixInput(GstElement *mixer, GstPad *mixerPad, GstPad *latencyFrom);
    ~GstMixInput();

    /// The track's decoding thread: decoded audio (S16 48 kHz mono), at its running time.
    void push(GstBuffer *buffer) { m_handOver.push(buffer); }
    /// Lets go of the mixer's input: a push waiting on it returns, later ones are dropped.
    void close();

private:
    GstHandOver m_handOver;
    GstElement *m_mixer = nullptr; ///< with a reference, until `close`
    GstPad *m_mixerPad = nullptr;
};

class GstRtcRoom : public std::enable_shared_from_this<GstRtcRoom> {
public:
    explicit GstRtcRoom(GstRtcSettings settings);
    /// Where its last holder lets it go, which should be the control thread.
    ~GstRtcRoom();
    GstRtcRoom(const GstRtcRoom &) = delete;
    GstRtcRoom &operator=(const GstRtcRoom &) = delete;

    /// Control thread: puts a pipeline, before it starts, on the room's clock and base time.
    void adopt(GstElement *pipeline);
    /// Control thread: a new input of the room's output for a decoded track, or null when nothing
    /// plays here (no sound server, or a stack that plays nothing): the track then ends where it is
    /// decoded. `latencyFrom` is the branch's last pad, whose upstream tells how late its audio comes.
    std::shared_ptr<GstMixInput> openInput(GstPad *latencyFrom);

private:
    bool openOutput();
    static GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer self);

    GstRtcSettings m_settings;
    GstClockTime m_baseTime = GST_CLOCK_TIME_NONE;
    GstElement *m_output = nullptr; ///< the output's pipeline once made
    GstElement *m_mixer = nullptr;
    bool m_outputFailed = false;
};
