#pragma once

#include <QByteArray>
#include <optional>

/// The 44-byte header of a WAV file holding 16-bit little-endian PCM.
namespace WavHeader {

constexpr int kSize = 44;

/// The header for `dataBytes` bytes of samples at that rate and channel count.
QByteArray pcm16(int sampleRate, int channels, quint32 dataBytes);

/// What a plain PCM WAV header says.
struct Info {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    quint32 dataBytes = 0;
};
/// Reads a canonical 44-byte PCM header; nothing for anything else.
std::optional<Info> read(const QByteArray &header);

} // namespace WavHeader
