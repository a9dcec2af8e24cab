#pragma once

// How the stack sends, receives and plays audio, in figures that need no GStreamer header: the voice
// bench builds its bare-GStreamer floor from the same ones.
namespace RtcMediaFormat {

inline constexpr int kOpusPayloadType = 96;
/// The audio of one Opus frame, and what the capture asks of the sound server: audio in blocks of one
/// frame, a few of them kept.
inline constexpr int kFrameMs = 20;
inline constexpr int kDeviceBufferMs = 4 * kFrameMs;
/// What each stage of the way to the ear may be late by, which the output waits for: a packet (the
/// jitter buffer's latency: the network and the sender's scheduling), a decoded track's hand-over to
/// the mixer, and the mixed audio on its way into the sound server (the output's buffer). Their sum,
/// with a frame for the encoder and one for the mixer's block, is what the room adds from mouth to
/// ear.
inline constexpr int kReceiveLatencyMs = 60;
inline constexpr int kMixLatencyMs = 20;
inline constexpr int kOutputBufferMs = 3 * kFrameMs;
/// Decoded audio as it is measured and mixed.
inline constexpr const char *kDecodedCaps =
    "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved";

} // namespace RtcMediaFormat
