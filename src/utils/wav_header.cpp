/*
 * Writes and reads the fixed 44-byte header that precedes 16-bit PCM samples. The writer appends
 * its fields in file order and the reader picks them by absolute offset, so a change of layout
 * must be made in both.
 */
#include "utils/wav_header.h"

#include <QtEndian>

namespace {

void putU32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU16(QByteArray &out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

quint32 u32At(const QByteArray &in, int offset) {
    return qFromLittleEndian<quint32>(in.constData() + offset);
}

quint16 u16At(const QByteArray &in, int offset) {
    return qFromLittleEndian<quint16>(in.constData() + offset);
}

} // namespace

namespace WavHeader {

QByteArray pcm16(int sampleRate, int channels, quint32 dataBytes) {
    const quint16 blockAlign = static_cast<quint16>(channels * 2);
    QByteArray out;
    out.reserve(kSize);
    out.append("RIFF", 4);
    // This size leaves out the first 8 bytes: 44 - 8 = 36, so 1000 data bytes give 1036.
    putU32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, static_cast<quint16>(channels));
    putU32(out, static_cast<quint32>(sampleRate));
    // Bytes per second: 48000 Hz in stereo has a blockAlign of 4 and gives 192000.
    putU32(out, static_cast<quint32>(sampleRate) * blockAlign);
    putU16(out, blockAlign);
    putU16(out, 16);
    out.append("data", 4);
    putU32(out, dataBytes);
    return out;
}

std::optional<Info> read(const QByteArray &header) {
    // The size test comes first because u16At reads at its offset unchecked.
    if (header.size() < kSize || !header.startsWith("RIFF") || header.mid(8, 8) != "WAVEfmt " ||
        header.mid(36, 4) != "data" || u16At(header, 20) != 1)
        return std::nullopt;
    Info info;
    info.channels = u16At(header, 22);
    info.sampleRate = static_cast<int>(u32At(header, 24));
    info.bitsPerSample = u16At(header, 34);
    info.dataBytes = u32At(header, 40);
    return info;
}

} // namespace WavHeader
