/*
 * Checks how the messenger's records are read from the site's JSON, where ids may come as text,
 * keys may be null or absent and lists may have the wrong shape. Each table sets a raw row beside
 * the record it must give, and the server records are also written back and read again. Some rows
 * carry addresses on a local host, which must come out on the public one; those tests first set
 * the site's origin and later restore it. Several records tell an absent value from an empty one,
 * and the cases keep the two apart.
 */
#include "models/messenger_directory_server.h"
#include "models/messenger_member.h"
#include "models/messenger_server.h"
#include "utils/site_origin.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Text that does not parse gives an empty object and no error, so a mistyped row would read as a
// record made of defaults.
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// Words are split on any run of blanks, tabs included, and only the first two count: "Guilde des
// joueurs" gives G and D. A single word gives its first two characters, or one if it has no more,
// and a name without any word gives "?".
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
    // The first pass reads the object as toJson built it. The second goes through text as a stored
    // copy would, which would show a value that JSON cannot carry unchanged.
    const QJsonObject written = record.toJson();
    EXPECT_EQ(Record::fromJson(written), record) << row;
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(written).toJson()).object();
    EXPECT_EQ(Record::fromJson(reread), record) << row << " through JSON text";
}

// For tests whose rows hold site addresses. The origin is shared by the whole process, and
// TearDown runs even when an ASSERT ends a test early, so the next test does not inherit these
// settings.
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
    // An id is taken from a number or from its text: "12" gives 12, 4.9 is cut to 4, "x" gives 0.
    // A null name is no name, while a blank one is kept as it came; both show "Serveur" as
    // tooltip. The initials ignore that fallback, else they would be "SE" and not "?".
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

// Three cases per key: absent leaves the field unset, null gives an empty address or false, and a
// value is read. Whoever merges such a record can then tell "not mentioned" from "emptied", so the
// round trip must keep that difference.
TEST_F(MessengerRecordsTest, AServerObjectKeepsApartTheKeysItWasNotGiven) {
    struct Case {
        const char *row;
        MessengerServerSettings expected;
    };
    // Expected fields go in the order id, name, icon, banner, public flag, which is not the order
    // of the JSON keys.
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
    // The accessors hide the unset fields behind defaults, so a caller can show an empty record
    // without testing each field.
    const MessengerServerSettings bare = MessengerServerSettings::fromJson(json("{}"));
    EXPECT_EQ(bare.title(), QString("Serveur"));
    EXPECT_EQ(bare.icon(), QString());
    EXPECT_EQ(bare.banner(), QString());
    EXPECT_FALSE(bare.listed());
}

// Five entries give four channels, as the plain text is dropped and the rest keep their order. A
// missing or null type reads "text", a limit sent as "8" reads 8, and 99999999999 does not fit an
// int, so it stops at the largest one instead of wrapping round.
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
    // Must hold before the server is read through the optional below; the size check does the same
    // for the channel indexes.
    ASSERT_TRUE(detail.server.has_value());
    EXPECT_EQ(detail.server->title(), QString("Speedrun FR"));
    EXPECT_TRUE(detail.server->listed());
    EXPECT_EQ(detail.role, QString("admin"));
    // Takes the bare role, so it can be asked without a whole record. Only the exact "owner" and
    // "admin" pass; "Owner" does not.
    EXPECT_TRUE(MessengerServerDetail::canManage(detail.role));
    ASSERT_EQ(detail.channels.size(), 4);
    EXPECT_EQ(detail.channels[0], (MessengerChannel{20, "records", "text", "emoji_events", 0}));
    EXPECT_EQ(detail.channels[1], (MessengerChannel{21, "", "voice", "", 8}));
    EXPECT_EQ(detail.channels[2], (MessengerChannel{22, "", "text", "", 0}));
    EXPECT_EQ(detail.channels[3], (MessengerChannel{23, "", "stage", "", std::numeric_limits<int>::max()}));
    expectReadsBackEqual(detail, row);

    // A server sent as an array is no server, and channels sent as an object are no channels.
    // Neither makes the reading fail, and the emptied record still survives the round trip.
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
    // The uploaded address is trimmed and moved to the public host. The server that comes with it
    // is read as settings, so the keys it lacks stay unset and only the banner is filled.
    EXPECT_EQ(UploadedServerMedia::fromJson(
                  json(R"({"url":" http://zentrovia.local/b.jpg ","server":{"banner_url":"x"}})")),
              (UploadedServerMedia{
                  "https://www.zentrovia.fr/b.jpg",
                  MessengerServerSettings{0, std::nullopt, std::nullopt, QString("x"), std::nullopt}}));
    // A null address and a server that is not an object leave the same record as no reply at all.
    EXPECT_EQ(UploadedServerMedia::fromJson(json(R"({"url":null,"server":"x"})")), UploadedServerMedia{});
    EXPECT_EQ(MessengerInvite::fromJson(json(R"({"url":"https://z.fr/messenger/invite/Ab1","code":"Ab1"})")),
              (MessengerInvite{"https://z.fr/messenger/invite/Ab1", "Ab1"}));
    // A numeric code is kept as its text, and the missing link is empty.
    EXPECT_EQ(MessengerInvite::fromJson(json(R"({"code":7})")), (MessengerInvite{"", "7"}));
}

// Here true, 1 and "1" all mean joined, but the word "true" sent as text does not. Counts accept
// text and lose their fraction, 1.9 giving 1, and an absent or null one is 0.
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

// Spells a member out for failure messages. A field left out here could make two different members
// print alike.
QString describe(const MessengerMember &m) {
    return QStringList{QString::number(m.userId), m.displayName, m.username, m.role, m.presence, m.avatarUrl}
        .join(" | ");
}

TEST(MessengerMember, ReadsEachKeyOnceWithItsDefault) {
    // The first row's avatar is on the local host and needs this origin; this test has no fixture
    // to set it.
    SiteOrigin::setSettingsForTesting("https://www.zentrovia.fr", "", "zentrovia.local");
    struct Case {
        const char *json;
        MessengerMember member;
    };
    // Fields not named in an expected member keep the record's own defaults. So the row with
    // "away" also proves that an unknown status ends up equal to the default presence.
    const QList<Case> cases{
        {R"({"user_id":2,"display_name":" Lucas ","username":"lucas","role":"admin","status":"idle",
             "is_online":false,"avatar_url":"http://zentrovia.local/a.png"})",
         {.userId = 2,
          .displayName = "Lucas",
          .username = "lucas",
          .role = "admin",
          .presence = "idle",
          .avatarUrl = "https://www.zentrovia.fr/a.png"}},
        // Lenient ids; names as WordPress stores them; a status is normalised.
        {R"({"user_id":"7","display_name":"Jeux &amp; Cie","status":" DND "})",
         {.userId = 7, .displayName = "Jeux & Cie", .presence = "dnd"}},
        {R"({"user_id":3.9,"role":"owner","status":"away"})", {.userId = 3, .role = "owner"}},
        // A status, even an empty one, wins over the online flag; without one only true counts.
        {R"({"user_id":4,"status":"","is_online":true})", {.userId = 4}},
        {R"({"user_id":5,"status":null,"is_online":true})", {.userId = 5, .presence = "online"}},
        {R"({"user_id":6,"is_online":1})", {.userId = 6}},
        // No role, or null, is a plain member; any other text is kept (it stands in no section).
        {R"({"user_id":8,"role":null})", {.userId = 8}},
        {R"({"user_id":9,"role":""})", {.userId = 9, .role = ""}},
        {R"({"user_id":10,"role":"moderator"})", {.userId = 10, .role = "moderator"}},
        {R"({"user_id":true,"display_name":null,"username":null,"avatar_url":null})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonDocument document = QJsonDocument::fromJson(c.json);
        // Without this check a row that fails to parse would read as an empty object, and the last
        // case, which expects a default member, would pass for the wrong reason.
        ASSERT_TRUE(document.isObject());
        const MessengerMember member = MessengerMember::fromJson(document.object());
        EXPECT_EQ(member, c.member) << describe(member).toStdString() << " instead of "
                                    << describe(c.member).toStdString();
    }
    // The entity is decoded first and the result trimmed, so a name made of "&nbsp;" alone is
    // empty and "Membre" is shown.
    EXPECT_EQ(MessengerMember{.displayName = "Lucas"}.shownName(), QString("Lucas"));
    EXPECT_EQ(MessengerMember::fromJson(json(R"({"display_name":" &nbsp; "})")).shownName(),
              QString("Membre"));
    SiteOrigin::restoreSettingsForTesting();
}

// An empty list says that there are no members; an absent one, or one that is not an array, says
// nothing, and a caller must not clear its list for it. The role is read apart from the list, so
// "admin" is kept even when members is 3.
TEST(MessengerMembersReply, TellsAListFromNoListAndKeepsItsObjectEntriesInOrder) {
    struct Case {
        const char *json;
        std::optional<QList<qint64>> ids; ///< none: the reply says nothing of the list
        const char *myRole;
    };
    const QList<Case> cases{
        {R"({"members":[{"user_id":4},"not a member",12,null,{"user_id":1}],"my_role":"owner"})",
         QList<qint64>{4, 1}, "owner"},
        {R"({"members":[],"my_role":""})", QList<qint64>{}, ""},
        // An action's empty success, a list of the wrong shape.
        {R"({"success":true})", std::nullopt, ""},
        {R"({"members":{"0":{"user_id":1}},"my_role":null})", std::nullopt, ""},
        {R"({"members":3,"my_role":"admin"})", std::nullopt, "admin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const MessengerMembersReply reply = MessengerMembersReply::fromJson(json(c.json));
        std::optional<QList<qint64>> ids;
        if (reply.members) {
            // Created before the loop, so a list that is present but empty stays different from no
            // list.
            ids.emplace();
            for (const MessengerMember &member : *reply.members)
                ids->append(member.userId);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(reply.myRole, QString(c.myRole));
    }
}

} // namespace
