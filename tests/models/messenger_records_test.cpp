#include "models/messenger_directory_server.h"
#include "models/messenger_member.h"
#include "models/messenger_server.h"
#include "utils/site_origin.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

TEST(MessengerServerInitials, TwoWordsGiveTwoFirstLettersOneWordItsFirstTwo) {
    const QList<std::pair<QString, QString>> cases{
        {"Guilde des joueurs", "GD"},
        {"arcade", "AR"},
        {"x", "X"},
        {"   ", "?"},
        {"", "?"},
        {"Les Geeks du Sud", "LG"},
        {"retro", "RE"},
        {"  élan\t vital ", "ÉV"},
        // Whole characters: an emoji is never cut, nor parted from its presentation selector.
        {QString::fromUtf8("🎮 Club"), QString::fromUtf8("🎮C")},
        {QString::fromUtf8("🎮🕹️ rétro"), QString::fromUtf8("🎮R")},
        {QString::fromUtf8("🎮🕹️"), QString::fromUtf8("🎮🕹️")},
    };
    for (const auto &[name, initials] : cases)
        EXPECT_EQ(messengerServerInitials(name).toStdString(), initials.toStdString()) << name.toStdString();
}

// A row read from the site and one read back from what toJson wrote must be the same record: the
// cache stores toJson, and the hub compares records to redraw nothing when nothing changed.
template <typename Record> void expectReadsBackEqual(const Record &record, const char *row) {
    const QJsonObject written = record.toJson();
    EXPECT_EQ(Record::fromJson(written), record) << row;
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(written).toJson()).object();
    EXPECT_EQ(Record::fromJson(reread), record) << row << " through JSON text";
}

class MessengerRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SiteOrigin::setSettingsForTesting("https://www.zentrovia.fr", "", "zentrovia.local");
    }
    void TearDown() override { SiteOrigin::restoreSettingsForTesting(); }
};

TEST_F(MessengerRecordsTest, AServerListRowReadsLenientlyAndBackEqual) {
    struct Case {
        const char *row;
        MessengerServer expected;
        const char *tooltip;
        const char *initials;
    };
    const QList<Case> cases{
        {R"({"id":"12","name":"Guilde des joueurs","icon_url":" http://zentrovia.local/i.png ","member_count":4})",
         {12, QStringLiteral("Guilde des joueurs"), "https://www.zentrovia.fr/i.png"},
         "Guilde des joueurs",
         "GD"},
        {R"({"id":4.9})", {4, std::nullopt, ""}, "Serveur", "?"},
        {R"({"id":7,"name":null,"icon_url":null})", {7, std::nullopt, ""}, "Serveur", "?"},
        {R"({"id":"x","name":"   "})", {0, QStringLiteral("   "), ""}, "Serveur", "?"},
        {R"({"id":3,"name":42})", {3, QStringLiteral("42"), ""}, "42", "42"},
    };
    for (const Case &c : cases) {
        const MessengerServer server = MessengerServer::fromJson(json(c.row));
        EXPECT_EQ(server, c.expected) << c.row;
        EXPECT_EQ(server.tooltip().toStdString(), c.tooltip) << c.row;
        EXPECT_EQ(server.initials().toStdString(), c.initials) << c.row;
        expectReadsBackEqual(server, c.row);
    }
    EXPECT_FALSE(MessengerServer::fromJson(json(R"({"id":1})")).toJson().contains("name"))
        << "a server without a name stays without one in the cache";
}

TEST_F(MessengerRecordsTest, AServerObjectKeepsApartTheKeysItWasNotGiven) {
    struct Case {
        const char *row;
        MessengerServerSettings expected;
    };
    const QList<Case> cases{
        {R"({"id":1,"name":"Speedrun FR","banner_url":"","icon_url":"http://zentrovia.local/i.png","is_public":"1","member_count":4})",
         {1, QStringLiteral("Speedrun FR"), QStringLiteral("https://www.zentrovia.fr/i.png"), QString(""),
          true}},
        {R"({"name":"A","is_public":0})", {0, QStringLiteral("A"), std::nullopt, std::nullopt, false}},
        // A null address is no address; an absent one is not named at all.
        {R"({"id":"2","icon_url":null,"is_public":null})",
         {2, std::nullopt, QString(""), std::nullopt, false}},
        {R"({})", {}},
    };
    for (const Case &c : cases) {
        const MessengerServerSettings settings = MessengerServerSettings::fromJson(json(c.row));
        EXPECT_EQ(settings, c.expected) << c.row;
        expectReadsBackEqual(settings, c.row);
    }
    const MessengerServerSettings bare = MessengerServerSettings::fromJson(json("{}"));
    EXPECT_EQ(bare.title(), QString("Serveur"));
    EXPECT_EQ(bare.icon(), QString());
    EXPECT_EQ(bare.banner(), QString());
    EXPECT_FALSE(bare.listed());
}

TEST_F(MessengerRecordsTest, AServerDetailKeepsObjectChannelsInOrderWithTheirDefaults) {
    const char *row = R"({
        "server": {"name": "Speedrun FR", "banner_url": "", "is_public": "1"},
        "channels": [
            {"id": 20, "name": "records", "type": "text", "icon": "emoji_events", "user_limit": 0, "server_id": 1},
            "not a channel",
            {"id": "21", "type": "voice", "user_limit": "8"},
            {"id": 22, "type": null, "name": null},
            {"id": 23, "type": "stage", "user_limit": 99999999999}
        ],
        "role": "admin"})";
    const MessengerServerDetail detail = MessengerServerDetail::fromJson(json(row));
    ASSERT_TRUE(detail.server.has_value());
    EXPECT_EQ(detail.server->title(), QString("Speedrun FR"));
    EXPECT_TRUE(detail.server->listed());
    EXPECT_EQ(detail.role, QString("admin"));
    EXPECT_TRUE(MessengerServerDetail::canManage(detail.role));
    ASSERT_EQ(detail.channels.size(), 4);
    EXPECT_EQ(detail.channels[0], (MessengerChannel{20, "records", "text", "emoji_events", 0}));
    EXPECT_EQ(detail.channels[1], (MessengerChannel{21, "", "voice", "", 8}));
    EXPECT_EQ(detail.channels[2], (MessengerChannel{22, "", "text", "", 0}));
    EXPECT_EQ(detail.channels[3], (MessengerChannel{23, "", "stage", "", std::numeric_limits<int>::max()}));
    expectReadsBackEqual(detail, row);

    for (const char *bareRow : {R"({"server":[],"channels":{}})", R"({"role":null})", "{}"}) {
        const MessengerServerDetail bare = MessengerServerDetail::fromJson(json(bareRow));
        EXPECT_FALSE(bare.server.has_value()) << bareRow;
        EXPECT_TRUE(bare.channels.isEmpty()) << bareRow;
        EXPECT_EQ(bare.role, QString()) << bareRow;
        expectReadsBackEqual(bare, bareRow);
    }
    for (const char *role : {"", "member", "Owner", "moderator"})
        EXPECT_FALSE(MessengerServerDetail::canManage(role)) << role;
    EXPECT_TRUE(MessengerServerDetail::canManage("owner"));
}

TEST_F(MessengerRecordsTest, RepliesOfTheSettingsAndInvitationRoutes) {
    EXPECT_EQ(UploadedServerMedia::fromJson(
                  json(R"({"url":" http://zentrovia.local/b.jpg ","server":{"banner_url":"x"}})")),
              (UploadedServerMedia{
                  "https://www.zentrovia.fr/b.jpg",
                  MessengerServerSettings{0, std::nullopt, std::nullopt, QString("x"), std::nullopt}}));
    EXPECT_EQ(UploadedServerMedia::fromJson(json(R"({"url":null,"server":"x"})")), UploadedServerMedia{});
    EXPECT_EQ(MessengerInvite::fromJson(json(R"({"url":"https://z.fr/messenger/invite/Ab1","code":"Ab1"})")),
              (MessengerInvite{"https://z.fr/messenger/invite/Ab1", "Ab1"}));
    EXPECT_EQ(MessengerInvite::fromJson(json(R"({"code":7})")), (MessengerInvite{"", "7"}));
}

TEST(MessengerDirectoryServer, ReadsCountsAndTheJoinedFlagLeniently) {
    struct Case {
        const char *json;
        qint64 id, voice, members;
        bool joined;
        const char *title;
    };
    const QList<Case> cases{
        {R"({"id":3,"name":"Retro","voice_online":3,"member_count":12,"joined":true})", 3, 3, 12, true,
         "Retro"},
        {R"({"id":"7","voice_online":"2","member_count":1.9,"joined":1})", 7, 2, 1, true, "Serveur"},
        {R"({"name":"Sans id","joined":"1"})", 0, 0, 0, true, "Sans id"},
        {R"({"id":5,"joined":"true","voice_online":null})", 5, 0, 0, false, "Serveur"},
        {R"({"id":6,"joined":0,"name":null})", 6, 0, 0, false, "Serveur"},
    };
    for (const Case &c : cases) {
        const MessengerDirectoryServer entry = MessengerDirectoryServer::fromJson(json(c.json));
        EXPECT_EQ(entry.id, c.id) << c.json;
        EXPECT_EQ(entry.voiceOnline, c.voice) << c.json;
        EXPECT_EQ(entry.memberCount, c.members) << c.json;
        EXPECT_EQ(entry.joined, c.joined) << c.json;
        EXPECT_EQ(entry.cardTitle().toStdString(), c.title) << c.json;
    }
}

TEST(MessengerMember, ReadsTheRowLeniently) {
    const MessengerMember member = MessengerMember::fromJson(json(
        R"({"user_id":"2","display_name":"Lucas","username":"lucas","role":"admin","status":"idle","is_online":1})"));
    EXPECT_EQ(member.userId, 2);
    EXPECT_EQ(member.displayName, QString("Lucas"));
    EXPECT_EQ(member.username, QString("lucas"));
    EXPECT_EQ(member.role, QString("admin"));
    EXPECT_EQ(member.status, QString("idle"));
    EXPECT_FALSE(member.isOnline) << "only the value true counts";
}

} // namespace
