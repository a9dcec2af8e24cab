#include "voice/rtc/rtc_ice_servers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

RtcIceServerUris map(const char *json) {
    return rtcIceServerUris(QJsonDocument::fromJson(json).array());
}

struct IceCase {
    const char *name;
    const char *entries;
    const char *stun;
    std::vector<const char *> turn;
};

class RtcIceServersTest : public ::testing::TestWithParam<IceCase> {};

TEST_P(RtcIceServersTest, MapsTheSiteEntries) {
    const IceCase &c = GetParam();
    const RtcIceServerUris uris = map(c.entries);
    EXPECT_EQ(uris.stunServer.toStdString(), c.stun);
    std::vector<std::string> turn;
    for (const QString &uri : uris.turnServers)
        turn.push_back(uri.toStdString());
    EXPECT_EQ(turn, std::vector<std::string>(c.turn.begin(), c.turn.end()));
}

const IceCase kCases[] = {
    {"PublicStun", R"([{"urls": "stun:stun.l.google.com:19302"}])", "stun://stun.l.google.com:19302", {}},
    {"StunWithoutPortAndInAList",
     R"([{"urls": ["stun:stun.example.org"]}])",
     "stun://stun.example.org:3478",
     {}},
    {"Turn",
     R"([{"urls": "turn:turn.example.org:3478?transport=udp", "username": "u", "credential": "p"}])",
     "",
     {"turn://u:p@turn.example.org:3478?transport=udp"}},
    {"CredentialsPercentEncoded",
     R"([{"urls": "turns:turn.example.org", "username": "1700000000:ana@site", "credential": "a/b+c=%2F:"}])",
     "",
     {"turns://1700000000%3Aana%40site:a%2Fb%2Bc%3D%252F%3A@turn.example.org:5349"}},
    {"OneEntryWithBoth",
     R"([{"urls": ["stun:127.0.0.1:3478", "turn:[::1]:3479?transport=tcp"], "username": "u", "credential": "p"}])",
     "stun://127.0.0.1:3478",
     {"turn://u:p@[::1]:3479?transport=tcp"}},
    {"OnlyTheFirstStunCounts",
     R"([{"urls": "stun:a.example.org"}, {"urls": "stun:b.example.org"}])",
     "stun://a.example.org:3478",
     {}},
    {"UnusableEntriesSkipped",
     R"([42, "stun:text.example.org", {"urls": 7}, {"url": "stun:legacy.example.org"},
         {"urls": "turn:turn.example.org"}, {"urls": "turn:turn.example.org", "username": "u", "credential": ""},
         {"urls": "turn:turn.example.org?transport=sctp", "username": "u", "credential": "p"},
         {"urls": ["http://example.org", "stun:", "stun:bad host", "stun:h.example.org:70000",
                   "stun:evil.example.org/path", "stun:u@evil.example.org"]},
         {"urls": "STUN:Upper.Example.org:1"}])",
     "stun://Upper.Example.org:1",
     {}},
    {"NothingUsable", R"([])", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Entries, RtcIceServersTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
