/*
 * Checks the records behind private messages: the thread list's entries, single messages, a whole
 * conversation and the reply to a sent one. Each test parses raw JSON rows and compares the
 * record, or what it shows, with the expected one. How strict the reading is depends on the
 * record: a thread entry refuses an id sent as text, while a message and a sent reply accept it.
 * Flags such as "is mine" and "is online" hold only for an exact true, so a 1 or a "true" never
 * sets them.
 */
#include "models/dm_thread_entry.h"
#include "models/private_conversation.h"
#include "models/private_message.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Gives an empty object when the text does not parse; the row printed by the trace or the failure
// message then helps find it.
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// The thread list counts an id or a count only when it is a number; names fall back to the login,
// then to "Membre"; only the exact true is online.
TEST(DmThreadEntry, ReadsEachFieldOnceAndLeniently) {
    struct Case {
        const char *json;
        qint64 otherUserId;
        const char *name;
        qint64 unread;
        bool online;
    };
    // An id of 5.8 is cut to 5, while "5", true or an array count as 0. A count of -1 is kept as
    // sent. A display name of blanks is passed over for the login, which is trimmed to "theo".
    const Case cases[] = {
        {R"({"other_user_id":5.8,"other_display_name":"Inès","unread_count":2,"is_online":true})", 5, "Inès",
         2, true},
        {R"({"other_user_id":"5","other_login":"ines","unread_count":"2","is_online":1})", 0, "ines", 0,
         false},
        {R"({"other_display_name":"","other_login":null,"is_online":"1"})", 0, "Membre", 0, false},
        {R"({"other_user_id":3,"other_display_name":"  ","other_login":"  theo  "})", 3, "theo", 0, false},
        // The site keeps names with their entities.
        {R"({"other_user_id":4,"other_display_name":"Léa &amp; Co","unread_count":-1})", 4, "Léa & Co", -1,
         false},
        {R"({"other_user_id":true,"unread_count":[3]})", 0, "Membre", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const DmThreadEntry entry = DmThreadEntry::fromJson(json(c.json));
        EXPECT_EQ(entry.otherUserId, c.otherUserId);
        EXPECT_EQ(entry.shownName().toStdString(), c.name);
        EXPECT_EQ(entry.unreadCount, c.unread);
        EXPECT_EQ(entry.isOnline, c.online);
    }

    // The text is split into two raw strings that the language joins into one, so the comma at the
    // end of the first belongs to the JSON.
    const DmThreadEntry full = DmThreadEntry::fromJson(json(
        R"({"other_user_id":2,"other_login":"lucas","last_preview":"Salut","last_date_gmt":"2026-12-14 18:07:03",)"
        R"("avatar_url":" http://zentrovia.local/a.png "})"));
    EXPECT_EQ(full.lastPreview, "Salut");
    EXPECT_EQ(full.lastDateGmt, "2026-12-14 18:07:03");
    // The list shows the avatar as the site gives it.
    EXPECT_EQ(full.avatarUrl, " http://zentrovia.local/a.png ");
    // Records compare by value: a reload that changes nothing is seen as such.
    EXPECT_EQ(
        full,
        DmThreadEntry::fromJson(
            json(R"({"last_preview":"Salut","other_login":"lucas","other_user_id":2.0,)"
                 R"("last_date_gmt":"2026-12-14 18:07:03","avatar_url":" http://zentrovia.local/a.png "})")));
    // The ids and logins agree, so the missing preview, date and avatar are what must make the
    // records differ.
    EXPECT_NE(full, DmThreadEntry::fromJson(json(R"({"other_user_id":2,"other_login":"lucas"})")));
}

// The message keeps its subject in full; only shownSubject drops it when it is exactly "Message
// privé". With one more space in front it is a subject like any other and is shown. The client
// must likewise be exactly "messenger", as "Messenger" leaves the flag false.
TEST(PrivateMessage, TheBubbleReadsOwnershipBadgeSubjectAndMediaExactly) {
    struct Case {
        const char *json;
        PrivateMessage message;
        const char *shownSubject;
    };
    // Expected messages are filled by position: id, mine, content, subject, the flag for the
    // messenger client, then the GIF, image and video addresses.
    const Case cases[] = {
        {R"({"id":"14","is_mine":true,"content":"Salut","subject":"Message privé","client":"messenger",)"
         R"("gif_url":"https://media.klipy.com/a.gif"})",
         {14, true, "Salut", "Message privé", true, "https://media.klipy.com/a.gif", "", ""},
         ""},
        {R"({"id":3.7,"is_mine":1,"subject":"Soirée coop","client":"Messenger","image_url":"https://s/i.png",)"
         R"("video_url":"https://youtu.be/x"})",
         {3, false, "", "Soirée coop", false, "", "https://s/i.png", "https://youtu.be/x"},
         "Soirée coop"},
        {R"({"is_mine":"true","content":null,"subject":null,"client":null})", {}, ""},
        // Only the exact default subject is left out.
        {R"({"client":"messenger","subject":" Message privé","content":42})",
         {0, false, "42", " Message privé", true, "", "", ""},
         " Message privé"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const PrivateMessage message = PrivateMessage::fromJson(json(c.json));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(message.shownSubject().toStdString(), c.shownSubject);
    }
}

// Of five entries the number, the text and the null are dropped, and the two objects keep their
// order. The other member is an optional, so that a reply without one is not taken for news that
// he is offline.
TEST(PrivateConversation, KeepsTheObjectMessagesInOrderAndTheOtherMemberOnlyWhenSent) {
    const PrivateConversation full = PrivateConversation::fromJson(json(R"({
        "success": true,
        "messages": [{"id": 1, "content": "un"}, 7, "texte", null, {"id": 2, "content": "deux", "is_mine": true}],
        "other_user": {"id": 2, "avatar_url": "https://cdn/l.png", "is_online": true}})"));
    // Stops the test here if entries are missing, before the indexes below would read outside the
    // list.
    ASSERT_EQ(full.messages.size(), 2);
    EXPECT_EQ(full.messages[0].content, "un");
    EXPECT_EQ(full.messages[1].content, "deux");
    EXPECT_TRUE(full.messages[1].mine);
    ASSERT_TRUE(full.otherUser.has_value());
    EXPECT_EQ(*full.otherUser, (PrivateConversation::OtherMember{"https://cdn/l.png", true}));

    struct Case {
        const char *json;
        std::optional<PrivateConversation::OtherMember> otherUser;
    };
    // An other_user that is not an object leaves the optional empty, but an empty object fills it
    // with defaults: no avatar and offline. Messages sent as text or as an object give an empty
    // list.
    const Case cases[] = {
        {R"({"messages":"aucun","other_user":"lucas"})", std::nullopt},
        {R"({"messages":{"0":{"content":"un"}}})", std::nullopt},
        // An other_user without a flag says he is offline; without an avatar it names none.
        {R"({"messages":[],"other_user":{}})", PrivateConversation::OtherMember{}},
        {R"({"other_user":{"avatar_url":null,"is_online":1}})", PrivateConversation::OtherMember{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const PrivateConversation conversation = PrivateConversation::fromJson(json(c.json));
        EXPECT_TRUE(conversation.messages.isEmpty());
        EXPECT_EQ(conversation.otherUser, c.otherUser);
    }
}

// A number, or a number sent as text, names the recipient: "7" gives 7 and 2.9 gives 2. A word or
// an absent key gives 0, which stands for nobody, so a caller must test for it before using the
// id.
TEST(SentPrivateMessage, NamesTheRecipientLenientlyOrNobody) {
    const std::pair<const char *, qint64> cases[] = {
        {R"({"success":true,"recipient_id":2,"message":{"id":9}})", 2},
        {R"({"recipient_id":"7"})", 7},
        {R"({"recipient_id":2.9})", 2},
        {R"({"recipient_id":"lucas"})", 0},
        {R"({"success":true})", 0},
    };
    for (const auto &[text, recipientId] : cases)
        EXPECT_EQ(SentPrivateMessage::fromJson(json(text)).recipientId, recipientId) << text;
}

} // namespace
