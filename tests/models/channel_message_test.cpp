/*
 * Checks how channel messages, pages of them and pin answers are read from the site's JSON, and
 * how messages and pages survive being written for the cache. Reading is lenient: odd values turn
 * into defaults and entries that are not objects are dropped. The stored fields stay close to what
 * was sent, and methods such as shownName() and shownAvatarUrl() work out what is displayed.
 * Optional fields keep "absent" apart from "empty" or "false", and the round trips must preserve
 * that difference.
 */
#include "models/channel_message.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A literal that is not an object is reported with its text, but the test goes on with an empty
// object.
QJsonObject json(const char *text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    EXPECT_TRUE(document.isObject()) << text;
    return document.object();
}

// The rows a site may send, each read once: what the record holds and what the tile derives from it.
TEST(ChannelMessage, ReadsSiteRowsLeniently) {
    // Needed for shownAvatarUrl() below. The setting outlasts the test unless the last line
    // restores it, so an ASSERT in between, which returns early, would leak it into later tests.
    SiteOrigin::setSettingsForTesting("https://www.zentrovia.fr", "", "zentrovia.local");
    struct Case {
        const char *row;
        qint64 id, userId;
        const char *name, *initial, *status;
        bool pinned;
    };
    // Unreadable ids become 0, and only a JSON true counts as pinned, not 1 or "true". A missing
    // or null name shows "Membre" with initial "M", while an empty one shows the same name with
    // "?". An empty status stays empty and does not become "offline". The initial is a whole
    // character in upper case: "élise" gives "É", and the game pad emoji is not split although it
    // takes two UTF-16 units.
    const QList<Case> cases{
        {R"({"id":51,"user_id":2,"display_name":"Lucas","status":"idle","pinned":true})", 51, 2, "Lucas", "L",
         "idle", true},
        // Ids as text or as a number with a fraction, as PHP sites send them.
        {R"({"id":"41","user_id":"3","pinned":1})", 41, 3, "Membre", "M", "offline", false},
        {R"({"id":2.9,"user_id":" 7 ","display_name":""})", 2, 7, "Membre", "?", "offline", false},
        {R"({"id":"abc","display_name":null,"status":null,"pinned":"true"})", 0, 0, "Membre", "M", "offline",
         false},
        {R"({"display_name":"élise","status":""})", 0, 0, "élise", "É", "", false},
        {R"({"id":-4,"display_name":"🎮 Club","user_id":true})", -4, 0, "🎮 Club", "🎮", "offline", false},
        {R"({"id":8,"display_name":42})", 8, 0, "42", "4", "offline", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const ChannelMessage message = ChannelMessage::fromJson(json(c.row));
        EXPECT_EQ(message.id, c.id);
        EXPECT_EQ(message.userId, c.userId);
        EXPECT_EQ(message.shownName().toStdString(), c.name);
        EXPECT_EQ(message.initial().toStdString(), c.initial);
        EXPECT_EQ(message.shownStatus().toStdString(), c.status);
        EXPECT_EQ(message.pinned, c.pinned);
    }

    const ChannelMessage media = ChannelMessage::fromJson(json(R"({
        "id": 9, "content": "Regardez", "created_at": "2024-03-09 14:07:55", "username": "camille",
        "avatar_url": "http://zentrovia.local/wp-content/uploads/a.png", "gif_url": "g", "image_url": "i",
        "audio_url": "a", "video_file_url": "v", "video_url": "https://youtu.be/x", "channel_id": 10})"));
    EXPECT_EQ(media.content, QString("Regardez"));
    EXPECT_EQ(media.username, QString("camille"));
    EXPECT_EQ(media.time(), QString("09/03/2024 14:07"));
    EXPECT_EQ(media.avatarUrl, QString("http://zentrovia.local/wp-content/uploads/a.png"));
    // The record keeps the address as sent; the host is replaced only when it is shown. That way
    // the cache does not tie a message to the current site setting.
    EXPECT_EQ(media.shownAvatarUrl(), QString("https://www.zentrovia.fr/wp-content/uploads/a.png"));
    // Five different values, so two media fields read from each other's keys would show up.
    EXPECT_EQ((QStringList{media.gifUrl, media.imageUrl, media.audioUrl, media.videoFileUrl, media.videoUrl}),
              (QStringList{"g", "i", "a", "v", "https://youtu.be/x"}));
    EXPECT_EQ(ChannelMessage::fromJson({}), ChannelMessage{});
    SiteOrigin::restoreSettingsForTesting();
}

TEST(ChannelMessage, KeepsTheObjectReactionsWithLenientCounts) {
    const ChannelMessage message = ChannelMessage::fromJson(json(R"({"id":1,"reactions":[
        {"emoji":"👍","key":"thumbsup","count":3,"me":true},
        5, "x", null, [],
        {"emoji":"🔥","count":"2","me":1},
        {"count":2.5},
        {"emoji":"😂","count":"beaucoup","me":"true"}]})"));
    // The four entries that are not objects are gone, while an object without an emoji stays with
    // empty text. Counts follow the lenient rule: "2" gives 2, 2.5 gives 2 and "beaucoup" gives 0.
    // As with pinned, "me" is true only for a JSON true.
    const QList<ChannelMessageReaction> expected{
        {"👍", "thumbsup", 3, true},
        {"🔥", "", 2, false},
        {"", "", 2, false},
        {"😂", "", 0, false},
    };
    EXPECT_EQ(message.reactions, expected);
    for (const char *notAList : {R"({"reactions":"none"})", R"({"reactions":{"emoji":"👍"}})", R"({})"})
        EXPECT_TRUE(ChannelMessage::fromJson(json(notAList)).reactions.isEmpty()) << notAList;
}

TEST(ChannelMessage, TimestampsAsTheSiteWritesThem) {
    struct Case {
        const char *in;
        const char *out;
    };
    // Both the ISO and the day-first form lose their seconds, and the hour appears as written,
    // even with an offset. A date without a time or free text comes back unchanged, and blanks
    // give empty text.
    for (const Case &c :
         {Case{"2024-03-09 14:07:55", "09/03/2024 14:07"},
          Case{"2024-03-09T14:07:55+00:00", "09/03/2024 14:07"},
          Case{"09/03/2024 14:07:55", "09/03/2024 14:07"}, Case{"2024-03-09", "2024-03-09"}, Case{"   ", ""},
          Case{"  2024-03-09 14:07  ", "09/03/2024 14:07"}, Case{"hier à 14 h 07", "hier à 14 h 07"}})
        EXPECT_EQ(ChannelMessage::formatTimestamp(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

// What the cache writes reads back as the same record, also for rows in odd shapes; absent names and
// statuses stay absent (the tile shows "Membre" and "offline" for them, not for empty ones).
TEST(ChannelMessage, ARowWrittenForTheCacheReadsBackEqual) {
    const char *const rows[] = {
        R"({"id":50,"user_id":1,"display_name":"Camille Laurent","username":"camille","status":"online",
            "avatar_url":"http://zentrovia.local/a.png","content":"Bienvenue 🙂","created_at":"2026-12-14 18:02:11",
            "gif_url":"","image_url":"","audio_url":"","video_file_url":"","video_url":"","pinned":true,
            "channel_id":10,"reactions":[{"count":1,"emoji":"👍","key":"thumbsup","me":false}]})",
        R"({"id":"41","user_id":"3","pinned":1,"reactions":[{"count":"2","emoji":"👍","me":true},42,"x"]})",
        R"({"id":42,"display_name":null,"image_url":"https://www.zentrovia.fr/a.png","reactions":"none"})",
        R"({"display_name":"","status":"","content":7})",
        R"({})",
    };
    for (const char *row : rows) {
        SCOPED_TRACE(row);
        const ChannelMessage read = ChannelMessage::fromJson(json(row));
        const QJsonObject written = read.toJson();
        // Goes through encoded text and not just the object, so that the emoji and the numbers are
        // tested in the form the cache stores.
        EXPECT_EQ(ChannelMessage::fromJson(Json::decode(Json::encode(written)).toObject()), read);
        EXPECT_FALSE(written.contains("channel_id")) << "the record keeps no key it does not read";
        // A null name is read as absent and must not be written, whereas an empty one must be.
        // Mixing them up would change the initial from "M" to "?" after a reload.
        EXPECT_EQ(written.contains("display_name"), read.displayName.has_value());
        EXPECT_EQ(written.contains("status"), read.status.has_value());
    }
}

TEST(ChannelMessagePage, KeepsObjectRowsAndTellsAnAbsentPinRightFromFalse) {
    struct Case {
        const char *canPin; // the member's JSON, or nullptr for none
        std::optional<bool> read;
    };
    // Only a missing or null member leaves the right unknown. Other values that are not a JSON
    // true, such as 1 or "true", mean false.
    const QList<Case> cases{
        {"true", true},       {"false", false},       {"1", false},
        {R"("true")", false}, {"null", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.canPin ? c.canPin : "absent");
        // Put together as text so that the member can be left out altogether, which differs from
        // sending null. The pinned list is an object here and must read as empty.
        const QByteArray text =
            QByteArray(R"({"messages":[{"id":1},3,"x",[],{"id":2}],"pinned_messages":{})") +
            (c.canPin ? QByteArray(R"(,"can_pin":)") + c.canPin : QByteArray()) + "}";
        const ChannelMessagePage page = ChannelMessagePage::fromJson(json(text.constData()));
        ASSERT_EQ(page.messages.size(), 2);
        EXPECT_EQ(page.messages[0].id, 1);
        EXPECT_EQ(page.messages[1].id, 2);
        EXPECT_TRUE(page.pinned.isEmpty());
        EXPECT_EQ(page.canPin, c.read);
        // The cache's entry: the three members in the site's order, none of them lost on the way back.
        const QByteArray stored = page.toJsonText();
        // QJsonObject sorts its keys, which would put "can_pin" first. The order is therefore
        // checked on the text that toJsonText() returns.
        EXPECT_TRUE(stored.startsWith(R"({"messages":[)")) << stored.constData();
        // An unknown right is written as null, which reads back as unknown and not as false.
        EXPECT_TRUE(stored.endsWith(c.read ? (*c.read ? R"("can_pin":true})" : R"("can_pin":false})")
                                           : R"("can_pin":null})"))
            << stored.constData();
        EXPECT_EQ(ChannelMessagePage::fromJson(Json::decode(stored).toObject()), page);
        // The ordered text and toJson() must describe the same content, since they are two ways of
        // writing one page.
        EXPECT_EQ(Json::decode(stored).toObject(), page.toJson());
    }
}

TEST(ChannelMessagePinChange, TheRowAndWhetherThePinnedListCame) {
    const ChannelMessagePinChange both = ChannelMessagePinChange::fromJson(
        json(R"({"message_row":{"id":52,"pinned":true},"pinned_messages":[{"id":52},"x",{"id":50}]})"));
    // Stops the test before the optional is dereferenced in the next lines.
    ASSERT_TRUE(both.message);
    EXPECT_EQ(both.message->id, 52);
    EXPECT_TRUE(both.message->pinned);
    ASSERT_TRUE(both.pinned);
    // The "x" between the two rows is dropped, so message 50 moves up to index 1.
    ASSERT_EQ(both.pinned->size(), 2);
    EXPECT_EQ(both.pinned->at(1).id, 50);

    const ChannelMessagePinChange bare = ChannelMessagePinChange::fromJson(json(R"({"success":true})"));
    EXPECT_FALSE(bare.message);
    EXPECT_FALSE(bare.pinned) << "no list: the pane reloads";
    // A list said to be empty, even as null, is the site's answer: nothing pinned any more.
    const ChannelMessagePinChange none =
        ChannelMessagePinChange::fromJson(json(R"({"message_row":[1],"pinned_messages":null})"));
    EXPECT_FALSE(none.message) << "a row that is not an object is no row";
    // The optional holds a list here, though an empty one. In the answer above it holds nothing,
    // and only that case calls for a reload.
    ASSERT_TRUE(none.pinned);
    EXPECT_TRUE(none.pinned->isEmpty());
}

} // namespace
