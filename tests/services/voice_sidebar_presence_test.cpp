/*
 * Checks the shared store that maps voice channels to their members and announces changes through
 * one signal. Two sources feed it: a poll that replaces the whole map, and engine calls that set
 * or remove one channel or user. The channel set by the engine becomes the own channel, and its
 * list wins over the poll until it is removed or the store is cleared. Because the store is a
 * single instance, the fixture clears it before and after each of its tests.
 */
#include "services/voice_sidebar_presence.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The defaults describe an unmuted, silent member at level 0, so a test spells out only what it
// varies.
VoicePeerEntry peer(qint64 userId, const QString &name, bool muted = false, bool speaking = false,
                    int level = 0, const QString &avatar = QStringLiteral("https://www.zentrovia.fr/a.png")) {
    return VoicePeerEntry(QJsonObject{{"user_id", userId},
                                      {"display_name", name},
                                      {"avatar_url", avatar},
                                      {"muted", muted},
                                      {"speaking", speaking},
                                      {"audio_level", level}});
}

// Works on its own copy, so the entry passed in stays as it was. It can also store a value of
// another JSON type, such as a user id as text, which the typed parameters of peer() rule out.
VoicePeerEntry withField(VoicePeerEntry entry, const QString &key, const QJsonValue &value) {
    entry.fields.insert(key, value);
    return entry;
}

VoiceSidebarPresence &store() {
    return VoiceSidebarPresence::instance();
}

class VoiceSidebarPresenceTest : public ::testing::Test {
protected:
    void SetUp() override { store().clear(); }
    void TearDown() override { store().clear(); }

    /// How many notifications `action` caused.
    int notificationsOf(const std::function<void()> &action) {
        // The spy lives only for this call, so it counts signals emitted while the action runs.
        // One queued for later would be missed.
        QSignalSpy spy(&store(), &VoiceSidebarPresence::changed);
        action();
        return int(spy.count());
    }
};

const VoiceOccupancy kPoll = {
    {3, {peer(11, "Élodie"), peer(12, "Karim", true)}},
    {4, {peer(13, "Lou", false, true, 40)}},
};

// Each row is kPoll with at most one difference. The avatar and is_self do not count as shown, and
// 40 and 40.0 are the same level. Name, muted, speaking, level, user id, member order and the set
// of channels do count.
TEST_F(VoiceSidebarPresenceTest, PollNotifiesOnlyWhenSomethingShownChanged) {
    struct Case {
        const char *name;
        VoiceOccupancy next;
        bool notifies;
    };
    const VoicePeerEntry elodie = peer(11, "Élodie");
    const VoicePeerEntry karim = peer(12, "Karim", true);
    const VoicePeerEntry lou = peer(13, "Lou", false, true, 40);
    const QList<Case> cases = {
        {"the same answer", kPoll, false},
        {"only an avatar changed", {{3, {withField(elodie, "avatar_url", ""), karim}}, {4, {lou}}}, false},
        {"only is_self changed", {{3, {withField(elodie, "is_self", true), karim}}, {4, {lou}}}, false},
        {"an integer level sent as a real",
         {{3, {elodie, karim}}, {4, {withField(lou, "audio_level", 40.0)}}},
         false},
        {"a display name", {{3, {peer(11, "Elodie"), karim}}, {4, {lou}}}, true},
        {"muted", {{3, {peer(11, "Élodie", true), karim}}, {4, {lou}}}, true},
        {"speaking", {{3, {elodie, karim}}, {4, {peer(13, "Lou", false, false, 40)}}}, true},
        {"an audio level", {{3, {elodie, karim}}, {4, {peer(13, "Lou", false, true, 41)}}}, true},
        {"a user id", {{3, {peer(21, "Élodie"), karim}}, {4, {lou}}}, true},
        {"the order of members", {{3, {karim, elodie}}, {4, {lou}}}, true},
        {"a member more", {{3, {elodie, karim, peer(14, "Inès")}}, {4, {lou}}}, true},
        {"a channel less", {{3, {elodie, karim}}}, true},
        {"another channel", {{3, {elodie, karim}}, {5, {lou}}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing outside the counted action gives every row the same start: filling an empty
        // store notifies once, and the second poll is then measured alone.
        store().clear();
        EXPECT_EQ(notificationsOf([] { store().replaceAll(kPoll); }), 1);
        EXPECT_EQ(notificationsOf([&] { store().replaceAll(c.next); }), c.notifies ? 1 : 0);
    }
}

// An entry without a name compares equal to one named "null", so swapping them is silent. An empty
// name differs from both and notifies.
TEST_F(VoiceSidebarPresenceTest, MissingNameEqualsTheTextNull) {
    VoicePeerEntry nameless = peer(11, "x");
    nameless.fields.remove("display_name");
    store().replaceAll({{3, {nameless}}});
    EXPECT_EQ(notificationsOf([] { store().replaceAll({{3, {peer(11, "null")}}}); }), 0);
    EXPECT_EQ(notificationsOf([] { store().replaceAll({{3, {peer(11, "")}}}); }), 1);
}

TEST_F(VoiceSidebarPresenceTest, OwnChannelKeepsTheEnginesListAgainstThePoll) {
    const QList<VoicePeerEntry> engine = {withField(peer(1, "Moi", false, true, 60), "is_self", true),
                                          peer(11, "Élodie")};
    // Setting a channel from the engine also makes it the own channel, which the checks below rely
    // on.
    EXPECT_EQ(notificationsOf([&] { store().setChannel(7, engine); }), 1);
    EXPECT_EQ(store().ownChannelId(), 7);

    // The poll lists channel 7 with other members, then not at all.
    store().replaceAll({{7, {peer(30, "Vieux")}}, {8, {peer(31, "Sam")}}});
    EXPECT_EQ(store().membersFor(7), engine);
    // Only the own channel is shielded. Channel 8 still comes from the poll.
    EXPECT_EQ(store().membersFor(8).size(), 1);
    store().replaceAll({{8, {peer(31, "Sam")}}});
    EXPECT_EQ(store().membersFor(7), engine);

    // After clear the own channel is forgotten and the poll's answer is taken as it is.
    EXPECT_EQ(notificationsOf([] { store().clear(); }), 1);
    EXPECT_FALSE(store().ownChannelId().has_value());
    store().replaceAll({{7, {peer(30, "Vieux")}}});
    EXPECT_EQ(store().membersFor(7), QList<VoicePeerEntry>{peer(30, "Vieux")});
}

// Unlike a poll, an engine call on a known channel notifies without comparing: setting the same
// list again or removing an absent user still gives one signal. Ids of zero or below, unknown
// channels and clearing an empty store give none.
TEST_F(VoiceSidebarPresenceTest, NotificationRulesOfTheEngineCallsAndClear) {
    struct Case {
        const char *name;
        std::function<void()> before;
        std::function<void()> action;
        int notifications;
    };
    const auto none = [] {};
    const auto seven = [] { store().setChannel(7, {peer(1, "Moi"), peer(2, "Léa")}); };
    const QList<Case> cases = {
        {"setChannel with id 0", none, [] { store().setChannel(0, {peer(1, "Moi")}); }, 0},
        {"setChannel with a negative id", none, [] { store().setChannel(-2, {}); }, 0},
        {"setChannel with the same list again", seven, seven, 1},
        {"setChannel with an empty list", none, [] { store().setChannel(7, {}); }, 1},
        {"removeUser of someone not there", seven, [] { store().removeUser(7, 99); }, 1},
        {"removeUser in an unknown channel", none, [] { store().removeUser(7, 1); }, 0},
        {"removeUser of one of two", seven, [] { store().removeUser(7, 1); }, 1},
        {"removeChannel of a known channel", seven, [] { store().removeChannel(7); }, 1},
        {"removeChannel of an unknown channel", seven, [] { store().removeChannel(8); }, 0},
        {"clear of an empty store", none, [] { store().clear(); }, 0},
        {"clear after setChannel", seven, [] { store().clear(); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store().clear();
        // The preparation runs uncounted, so its own signal does not add to the expected number.
        c.before();
        EXPECT_EQ(notificationsOf(c.action), c.notifications);
    }
}

TEST_F(VoiceSidebarPresenceTest, RemovingTheLastMemberRemovesTheChannel) {
    store().setChannel(7, {peer(1, "Moi")});
    // Removing the last member drops the channel and, as it was the own one, forgets the own
    // channel too. Setting an empty list is different, since that keeps the channel with no
    // members.
    store().removeUser(7, 1);
    EXPECT_FALSE(store().membersByChannel().contains(7));
    EXPECT_TRUE(store().membersFor(7).isEmpty());
    EXPECT_FALSE(store().ownChannelId().has_value());

    // A user id sent as a real still matches; a textual one is no id.
    store().replaceAll({{4, {peer(5, "A"), withField(peer(0, "B"), "user_id", "6")}}});
    store().removeUser(4, 6);
    // The text "6" does not match id 6, so both entries stay.
    EXPECT_EQ(store().membersFor(4).size(), 2);
    store().replaceAll({{4, {withField(peer(0, "A"), "user_id", 5.7)}}});
    // 5.7 is cut to 5, so removing user 5 empties the channel.
    store().removeUser(4, 5);
    EXPECT_TRUE(store().membersFor(4).isEmpty());

    // A real beyond every id reads as the largest one, not as whatever an overflowing cast gives.
    store().replaceAll({{4, {withField(peer(0, "A"), "user_id", 1e300), peer(5, "B")}}});
    // 1e300 is held to the largest qint64, so removing that id takes the first entry and leaves
    // user 5.
    store().removeUser(4, std::numeric_limits<qint64>::max());
    ASSERT_EQ(store().membersFor(4).size(), 1);
    EXPECT_EQ(store().membersFor(4).first().userId(), 5);
}

// Fractions are cut, so 40.9 gives 40, and 1e12 stops at the largest int. Text is read as a number
// here, unlike in a user id, and is then held to the same range.
TEST(VoicePeerEntryLevel, OutOfRangeLevelsAreHeldToTheIntegerRange) {
    const QList<std::pair<QJsonValue, int>> cases = {
        {QJsonValue(40), 40},
        {QJsonValue(40.9), 40},
        {QJsonValue(1e12), std::numeric_limits<int>::max()},
        {QJsonValue(-1e300), std::numeric_limits<int>::min()},
        {QJsonValue("99999999999"), std::numeric_limits<int>::max()},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(withField(peer(1, "A"), "audio_level", value).audioLevel(), expected)
            << value.toVariant().toString().toStdString();
}

TEST_F(VoiceSidebarPresenceTest, RemoveUserKeepsTheOwnChannelOnlyWhenItIsAnother) {
    store().setChannel(7, {peer(1, "Moi")});
    // The poll's empty list for channel 7 does not displace the engine's member. Removing a user
    // from channel 8 must leave the own channel alone, and only removing channel 7 itself forgets
    // it.
    store().replaceAll({{7, {}}, {8, {peer(2, "Léa"), peer(3, "Tom")}}});
    store().removeUser(8, 3);
    EXPECT_EQ(store().ownChannelId(), 7);
    store().removeChannel(7);
    EXPECT_FALSE(store().ownChannelId().has_value());
}

TEST_F(VoiceSidebarPresenceTest, ReadersKeepTheirOldViewAndListenersSeeTheNewOne) {
    store().replaceAll(kPoll);
    const VoiceOccupancy held = store().membersByChannel();
    QList<int> sizesSeen;
    const auto connection = QObject::connect(&store(), &VoiceSidebarPresence::changed,
                                             [&] { sizesSeen.append(int(store().membersFor(3).size())); });
    // Channel 3 starts with two members. A listener reading the store during the signal sees 1
    // after this removal, 0 after the empty list, and still 0 when channel 4 goes, so the store
    // must be updated before it emits.
    store().removeUser(3, 11);
    store().setChannel(3, {});
    store().removeChannel(4);
    // The lambda refers to a local list while the store outlives the test. TearDown clears a store
    // that still holds channel 3 and so emits again, which would write to a dead list if this
    // connection remained.
    QObject::disconnect(connection);

    EXPECT_EQ(sizesSeen, (QList<int>{1, 0, 0}));
    EXPECT_EQ(held, kPoll);
    EXPECT_EQ(store().membersByChannel(), (VoiceOccupancy{{3, {}}}));
}

} // namespace
