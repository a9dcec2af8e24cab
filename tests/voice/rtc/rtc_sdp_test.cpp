#include "voice/rtc/rtc_sdp.h"

#include <gtest/gtest.h>

namespace {

// As webrtcbin writes an offer that sends one track and receives on a second line, plus a data line.
const QString kOffer = QStringLiteral("v=0\r\n"
                                      "o=- 4942315766147808577 2 IN IP4 0.0.0.0\r\n"
                                      "s=-\r\n"
                                      "t=0 0\r\n"
                                      "a=group:BUNDLE audio0 audio1 application2\r\n"
                                      "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\n"
                                      "a=sendrecv\r\n"
                                      "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level vad=on\r\n"
                                      "a=ssrc:1284061430 msid:stream-1 webrtctransceiver0\r\n"
                                      "a=ssrc:1284061430 cname:user@host\r\n"
                                      "a=mid:audio0\r\n"
                                      "m=audio 0 UDP/TLS/RTP/SAVPF 97\r\n"
                                      "a=recvonly\r\n"
                                      "a=mid:audio1\r\n"
                                      "m=application 0 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                                      "a=mid:application2\r\n");

TEST(RtcSdpTest, ReadsTheMediaLines) {
    const QList<RtcSdp::Media> media = RtcSdp::media(kOffer);
    ASSERT_EQ(media.size(), 3);
    EXPECT_EQ(media.at(0).kind, QStringLiteral("audio"));
    EXPECT_EQ(media.at(0).mid, QStringLiteral("audio0"));
    EXPECT_EQ(media.at(0).direction, QStringLiteral("sendrecv"));
    EXPECT_EQ(media.at(0).streamId, QStringLiteral("stream-1"));
    EXPECT_EQ(media.at(0).trackId, QStringLiteral("webrtctransceiver0"));
    EXPECT_EQ(media.at(1).direction, QStringLiteral("recvonly"));
    EXPECT_TRUE(media.at(1).streamId.isEmpty());
    EXPECT_EQ(media.at(2).kind, QStringLiteral("application"));
    EXPECT_EQ(media.at(2).direction, QStringLiteral("sendrecv")) << "unstated";

    // A browser names its stream in an a=msid line, with \n line ends.
    const QList<RtcSdp::Media> browser =
        RtcSdp::media(QStringLiteral("v=0\nm=audio 9 RTP 111\na=mid:0\na=msid:s1 t1\na=sendonly\n"));
    ASSERT_EQ(browser.size(), 1);
    EXPECT_EQ(browser.at(0).streamId, QStringLiteral("s1"));
    EXPECT_EQ(browser.at(0).trackId, QStringLiteral("t1"));
    EXPECT_EQ(browser.at(0).direction, QStringLiteral("sendonly"));
}

TEST(RtcSdpTest, MapsMediaLineIndexesAndMids) {
    EXPECT_EQ(RtcSdp::midAt(kOffer, 0), QStringLiteral("audio0"));
    EXPECT_EQ(RtcSdp::midAt(kOffer, 2), QStringLiteral("application2"));
    EXPECT_EQ(RtcSdp::midAt(kOffer, 3), std::nullopt);
    EXPECT_EQ(RtcSdp::midAt(kOffer, -1), std::nullopt);
    EXPECT_EQ(RtcSdp::indexOfMid(kOffer, QStringLiteral("audio1")), 1);
    EXPECT_EQ(RtcSdp::indexOfMid(kOffer, QStringLiteral("video0")), std::nullopt);
    EXPECT_EQ(RtcSdp::indexOfMid(kOffer, QString()), std::nullopt);
}

TEST(RtcSdpTest, SessionIdAndValidity) {
    EXPECT_EQ(RtcSdp::sessionId(kOffer), QStringLiteral("4942315766147808577"));
    EXPECT_TRUE(RtcSdp::looksValid(kOffer));
    EXPECT_FALSE(RtcSdp::looksValid(QStringLiteral("ce n'est pas du SDP")));
    EXPECT_FALSE(RtcSdp::looksValid(QString()));
    EXPECT_FALSE(RtcSdp::looksValid(QStringLiteral("v=0\r\ns=-\r\n")));
    EXPECT_FALSE(RtcSdp::looksValid(QStringLiteral("v=0\r\no=- 1\r\n")));
}

} // namespace
