/*
 * Builds a 16-bit PCM WAV header, reads its rate, channels, sample width and data size back, and
 * checks that a truncated or non-RIFF buffer gives no info.
 */
#include "utils/wav_header.h"

#include <gtest/gtest.h>

TEST(WavHeader, WritesAndReadsPcm16) {
    const QByteArray header = WavHeader::pcm16(16000, 1, 32000);
    ASSERT_EQ(header.size(), WavHeader::kSize);
    EXPECT_TRUE(header.startsWith("RIFF"));
    const std::optional<WavHeader::Info> info = WavHeader::read(header);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 16000);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->dataBytes, 32000u);
    EXPECT_FALSE(WavHeader::read(header.left(20)));
    EXPECT_FALSE(WavHeader::read(QByteArray(44, 'x')));
}
