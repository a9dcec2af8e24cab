#pragma once

#include "voice/rtc/rtc_stack.h"

#include <memory>

class GstRtcRoom;

/// Which devices and network the GStreamer stack uses.
struct GstRtcSettings {
    /// The capture and playback elements: the system's sound server on Linux, WASAPI on Windows.
    QString captureElement;
    QString playbackElement;
    /// The device names handed to those elements; empty: the system's default input and output.
    QString captureDevice;
    QString playbackDevice;
    /// ICE over 127.0.0.1 only and no STUN or TURN server, whatever the configuration names (tests).
    bool loopbackOnly = false;

    /// The platform's elements, default devices, every network.
    static GstRtcSettings defaults();
};

/// The stack over GStreamer: webrtcbin connections, one microphone capture feeding all of them, and
/// each remote track decoded and measured on its own and played through the stack's one output.
class GstRtcStack final : public RtcStack {
public:
    explicit GstRtcStack(GstRtcSettings settings = GstRtcSettings::defaults());
    ~GstRtcStack() override;
    GstRtcStack(const GstRtcStack &) = delete;
    GstRtcStack &operator=(const GstRtcStack &) = delete;

    QCoro::Task<std::unique_ptr<RtcLocalStream>> captureMicrophone() override;
    std::unique_ptr<RtcPeerConnection> createConnection(const RtcConfiguration &configuration) override;
    std::unique_ptr<RtcLocalStream> relay(RtcRemoteStream &received, const QString &streamId) override;

    const GstRtcSettings &settings() const { return m_settings; }
    /// Tests: the captures and connections whose pipeline still exists, in the whole process.
    static int pipelinesForTesting();
    /// Tests: the encoded frames that the captures of the process found worth sending so far.
    static quint64 framesSentForTesting();

private:
    GstRtcSettings m_settings;
    /// What its pipelines share (clock, time, output); the connections still closing keep it too.
    std::shared_ptr<GstRtcRoom> m_room;
};
