#include "account/profile_screen_state.h"
#include "account/public_profile_screen_state.h"
#include "messenger/direct/dm_thread_list_model.h"
#include "messenger/direct/private_conversation_screen_state.h"
#include "messenger/direct/private_messages_screen_state.h"
#include "messenger/members/member_mini_profile_card.h"
#include "messenger/members/messenger_members_panel_state.h"
#include "messenger/private_messages_fixture.h"
#include "models/member_presence.h"
#include "services/member_facts.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

/// Every view of one fact about a member, on the stand-in site as camille (1): lucas (2) and inès
/// (3) are members of her first server and lucas writes to her.
class SharedMemberFactsTest : public PrivateMessagesTest {
protected:
    std::unique_ptr<MessengerMembersPanelState> membersPanel() {
        auto panel = std::make_unique<MessengerMembersPanelState>();
        panel->setServerId(1);
        panel->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return panel->status() == LoadState::Ready && panel->count() > 0; }));
        return panel;
    }
    std::unique_ptr<PrivateMessagesScreenState> threadList() {
        auto list = std::make_unique<PrivateMessagesScreenState>();
        list->setRefreshIntervalMs(60000); // no tick in these cases: only what they do reloads it
        list->componentComplete();
        EXPECT_TRUE(
            waitUntil([&] { return list->status() != LoadState::Loading && list->threads()->count() > 0; }));
        return list;
    }
    std::unique_ptr<PrivateConversationScreenState> conversation(qint64 otherUserId) {
        auto state = std::make_unique<PrivateConversationScreenState>();
        state->setOtherUserId(otherUserId);
        state->setRefreshIntervalMs(60000);
        state->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return state->status() != LoadState::Loading; }));
        return state;
    }
    std::unique_ptr<PublicProfileScreenState> publicProfile(qint64 userId) {
        auto page = std::make_unique<PublicProfileScreenState>();
        page->setUserId(userId);
        page->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return page->status() == LoadState::Ready; }));
        return page;
    }

    static QString panelPresence(MessengerMembersPanelState &panel, qint64 userId) {
        MembersPanelListModel *rows = panel.rows();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex at = rows->index(row);
            if (at.data(MembersPanelListModel::KindRole).toString() == QLatin1String("member") &&
                at.data(MembersPanelListModel::UserIdRole).toLongLong() == userId)
                return at.data(MembersPanelListModel::PresenceRole).toString();
        }
        return QStringLiteral("(no row)");
    }
    static QModelIndex threadOf(PrivateMessagesScreenState &list, qint64 otherUserId) {
        DmThreadListModel *threads = list.threads();
        for (int row = 0; row < threads->rowCount(); ++row) {
            const QModelIndex at = threads->index(row);
            if (at.data(DmThreadListModel::OtherUserIdRole).toLongLong() == otherUserId)
                return at;
        }
        return {};
    }
    /// What each view says of a member's presence: {panel, card, thread dot, conversation line}.
    struct Seen {
        QString panel, card, threadDot, conversationLine;
        bool operator==(const Seen &) const = default;
    };
    static Seen seen(MessengerMembersPanelState &panel, MemberMiniProfileCard &card,
                     PrivateMessagesScreenState &list, PrivateConversationScreenState &talk) {
        const QModelIndex thread = threadOf(list, card.userId());
        const bool dot = thread.data(DmThreadListModel::OnlineRole).toBool();
        return {panelPresence(panel, card.userId()), card.statusLabel(),
                dot ? thread.data(DmThreadListModel::PresenceColorRole).toString() : QStringLiteral("none"),
                talk.statusText()};
    }
    static Seen everywhere(const char *state) {
        const QString label = MemberPresence::label(QString::fromLatin1(state));
        const bool dot = MemberFacts::isOnlineState(QString::fromLatin1(state));
        return {QString::fromLatin1(state), label,
                dot ? MemberPresence::color(QString::fromLatin1(state)) : QStringLiteral("none"), label};
    }
    static std::string print(const Seen &s) {
        return QStringLiteral("panel %1, card %2, dot %3, conversation %4")
            .arg(s.panel, s.card, s.threadDot, s.conversationLine)
            .toStdString();
    }
};

TEST_F(SharedMemberFactsTest, APresenceChangeReachesTheMembersPanelTheCardAndThePrivateMessages) {
    // Lucas is idle; inès has not been seen on the messenger.
    messenger().presence.insert(2, QStringLiteral("idle"));
    messenger().presence.remove(3);
    auto panel = membersPanel();
    QAbstractItemModelTester panelTester(panel->rows(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto list = threadList();
    QAbstractItemModelTester threadTester(list->threads(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto talk = conversation(2);
    // The card is opened with a stale guess, as a message's avatar may give one.
    MemberMiniProfileCard card;
    card.setUp(2, "Lucas", "", "online", "lucas", "member");
    runSync(card.refine());
    EXPECT_EQ(seen(*panel, card, *list, *talk), everywhere("idle"))
        << print(seen(*panel, card, *list, *talk));

    // Lucas chooses "Ne pas déranger"; the panel's next silent refresh is the first to hear of it.
    messenger().presence.insert(2, QStringLiteral("dnd"));
    const int threadLoads = requestCount(mobile("/messages/threads"));
    panel->load(true);
    ASSERT_TRUE(waitUntil([&] { return panelPresence(*panel, 2) == QLatin1String("dnd"); }));
    EXPECT_EQ(seen(*panel, card, *list, *talk), everywhere("dnd")) << print(seen(*panel, card, *list, *talk));
    EXPECT_EQ(requestCount(mobile("/messages/threads")), threadLoads) << "followed, not reloaded";

    // He leaves: the conversation's next load says he is offline, and the others follow it.
    messenger().presence.remove(2);
    talk->reload();
    ASSERT_TRUE(waitUntil([&] { return talk->statusText() == QLatin1String("Hors ligne"); }));
    EXPECT_EQ(seen(*panel, card, *list, *talk), everywhere("offline"))
        << print(seen(*panel, card, *list, *talk));

    // Inès's row and her card say what the site's messenger knows of her, whatever the card's
    // caller guessed.
    MemberMiniProfileCard ines;
    ines.setUp(3, "Inès", "", "online", "ines", "member");
    runSync(ines.refine());
    EXPECT_EQ(ines.statusLabel(), "Hors ligne");
    EXPECT_EQ(panelPresence(*panel, 3), "offline");
}

TEST_F(SharedMemberFactsTest, OpeningAConversationClearsItsUnreadCountEverywhere) {
    auto list = threadList();
    ProfileScreenState profile;
    profile.componentComplete();
    // The stand-in's camille has one unread message, from lucas.
    ASSERT_TRUE(waitUntil([&] { return profile.unreadCount() == 1; }));
    const QModelIndex lucas = threadOf(*list, 2);
    ASSERT_TRUE(lucas.isValid());
    EXPECT_EQ(lucas.data(DmThreadListModel::UnreadCountRole).toInt(), 1);
    EXPECT_FALSE(lucas.data(DmThreadListModel::ChevronRole).toBool());

    const int threadLoads = requestCount(mobile("/messages/threads"));
    auto talk = conversation(2);
    EXPECT_EQ(threadOf(*list, 2).data(DmThreadListModel::UnreadCountRole).toInt(), 0);
    EXPECT_TRUE(threadOf(*list, 2).data(DmThreadListModel::ChevronRole).toBool());
    EXPECT_EQ(profile.unreadCount(), 0);
    EXPECT_EQ(profile.unreadBadge(), "");
    EXPECT_EQ(requestCount(mobile("/messages/threads")), threadLoads) << "no list was reloaded for it";

    // The site agrees: the next listing has nothing unread either.
    list->reload();
    ASSERT_TRUE(waitUntil([&] {
        return requestCount(mobile("/messages/threads")) > threadLoads &&
               list->status() != LoadState::Loading;
    }));
    EXPECT_EQ(threadOf(*list, 2).data(DmThreadListModel::UnreadCountRole).toInt(), 0);
}

TEST_F(SharedMemberFactsTest, AFollowMovesTheCountsOnEveryPageOfTheMemberAndOnHisOwnProfile) {
    // Two pages of lucas in the stack (one from the feed, one from his card), and camille follows
    // him from the upper one.
    auto lower = publicProfile(2);
    auto upper = publicProfile(2);
    const int followers = upper->followers();
    ASSERT_FALSE(upper->isSelf());
    upper->toggleFollow();
    ASSERT_TRUE(waitUntil([&] { return upper->followers() != followers && !upper->relationBusy(); }));
    EXPECT_EQ(upper->followers(), followers + 1);
    EXPECT_EQ(upper->followLabel(), "Ne plus suivre");
    EXPECT_EQ(lower->followers(), followers + 1);

    // Lucas signs in on this machine: his own profile page shows the count his followers moved to.
    signIn(2);
    ProfileScreenState own;
    own.componentComplete();
    ASSERT_TRUE(waitUntil([&] { return own.status() == ProfileScreenState::Status::Profile; }));
    EXPECT_EQ(own.followers(), QString::number(upper->followers()));
}

} // namespace
