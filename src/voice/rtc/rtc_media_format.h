#pragma once

// How the stack sends, receives and plays audio, in figures that need no GStreamer header: the voice
// bench builds its bare-GStreamer floor from the same ones.
namespace RtcMediaFormat {

inline constexpr int kOpusPayloadType = 96;
/// The audio of one Opus frame, and what the capture and the output ask of the sound server: audio in
/// blocks of one frame, a few of them kept.
inline constexpr int kFrameMs = 20;
inline constexpr int kDeviceBufferMs = 4 * kFrameMs;
/// How long a received track may wait for a late packet (the jitter buffer's latency), and what the
/// room's mixer waits beyond that for audio its decoding thread is late to hand over.
inline constexpr int kReceiveLatencyMs = 200;
inline constexpr int kMixLatencyMs = 20;
/// Decoded audio as it is measured and mixed.
inline constexpr const char *kDecodedCaps = "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved";

} // namespace RtcMediaFormat
