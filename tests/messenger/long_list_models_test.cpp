#include "messenger/direct/dm_thread_list_model.h"
#include "messenger/members/messenger_members_panel_state.h"
#include "services/member_facts.h"
#include "support/cpu_time.h"
#include "widgets/sectioned_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringListModel>
#include <gtest/gtest.h>

namespace {

QList<DmThreadEntry> threads(int count, int firstId = 1, qint64 unread = 1) {
    QList<DmThreadEntry> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(DmThreadEntry::fromJson(QJsonObject{{"other_user_id", firstId + i},
                                                        {"other_display_name", QStringLiteral("m%1").arg(i)},
                                                        {"unread_count", unread},
                                                        {"is_online", i % 2 == 0}}));
    }
    return list;
}

QList<MembersPanelRow> memberRows(int count) {
    QList<MembersPanelRow> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        MembersPanelRow row;
        row.key = QStringLiteral("member-%1").arg(i);
        row.member.userId = i;
        row.label = QStringLiteral("m%1").arg(i);
        rows.append(row);
    }
    return rows;
}

class LongListModelsTest : public ::testing::Test {
protected:
    void SetUp() override { MemberFacts::instance().clear(); }
    void TearDown() override { MemberFacts::instance().clear(); }

    /// How much more `step(8n)` costs than `step(n)`: about 8 when each row costs the same, 64 when
    /// every row's change looks at every row.
    template <typename Step> static double growth(Step step, int n) {
        const double small = cheapestCpuMs([&] { step(n); });
        const double large = cheapestCpuMs([&] { step(8 * n); });
        return large / std::max(small, 0.5);
    }
};

// A change of one member's unread count or presence reaches his row alone, found at once, also
// after the rows moved: a list of thousands of threads costs each row the same.
TEST_F(LongListModelsTest, AThreadsCountersChangeTheirRowAloneAtAConstantCost) {
    DmThreadListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.replace(threads(5));
    QList<DmThreadEntry> reordered = threads(5);
    std::reverse(reordered.begin(), reordered.end());
    model.replace(reordered); // member 5 first, member 1 last

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    MemberFacts::instance().noteThreadUnread(2, 7);
    MemberFacts::instance().notePresence(5, QStringLiteral("dnd"));
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(model.index(3).data(DmThreadListModel::UnreadCountRole).toInt(), 7);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 0);
    EXPECT_TRUE(model.index(0).data(DmThreadListModel::OnlineRole).toBool());

    // Arrival, then a reload that changes every count and state.
    const double arrival = growth(
        [](int n) {
            MemberFacts::instance().clear();
            DmThreadListModel fresh;
            fresh.replace(threads(n));
            fresh.replace(threads(n, 1, 2));
        },
        1000);
    // Eight times the rows: 8 if linear, 64 if quadratic; the sanitizers' allocator adds its share.
    EXPECT_LT(arrival, 32) << "the cost grew faster than the list";
}

// A first list is one insertion (its counters noted before its rows, not reported again row by row)
// and a reload of the same threads tells the view nothing.
TEST_F(LongListModelsTest, AThreadsReloadReportsOnlyWhatChanged) {
    DmThreadListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy count(&model, &DmThreadListModel::countChanged);
    model.replace(threads(500));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.index(0).data(DmThreadListModel::UnreadCountRole).toInt(), 1);
    EXPECT_TRUE(model.index(0).data(DmThreadListModel::OnlineRole).toBool());

    inserted.clear();
    count.clear();
    model.replace(threads(500));
    EXPECT_EQ(inserted.count() + changed.count() + count.count(), 0);

    // One thread's count: its row alone, still found after the reload that kept the rows.
    QList<DmThreadEntry> next = threads(500);
    next[7].unreadCount = 4;
    model.replace(next);
    ASSERT_FALSE(changed.isEmpty());
    for (const QList<QVariant> &change : changed)
        EXPECT_EQ(change[0].toModelIndex().row(), 7);
    EXPECT_EQ(model.index(7).data(DmThreadListModel::UnreadCountRole).toInt(), 4);
    changed.clear();
    MemberFacts::instance().notePresence(9, QStringLiteral("dnd"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 8);
}

TEST_F(LongListModelsTest, AMembersPresenceChangesItsRowAloneAtAConstantCost) {
    MembersPanelListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(memberRows(4));
    QList<MembersPanelRow> reordered = memberRows(4);
    std::swap(reordered[0], reordered[3]);
    model.setRows(reordered);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    MemberFacts::instance().notePresence(4, QStringLiteral("idle"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);

    const double refresh = growth(
        [](int n) {
            MemberFacts::instance().clear();
            MembersPanelListModel fresh;
            fresh.setRows(memberRows(n));
            for (int id = 1; id <= n; ++id)
                MemberFacts::instance().notePresence(id, QStringLiteral("online"));
        },
        1000);
    EXPECT_LT(refresh, 24) << "the cost grew faster than the list";
}

// Two lists as one: each after its section row, every change of either forwarded in place.
TEST_F(LongListModelsTest, TwoListsShowAsOneWithTheirSectionRows) {
    QStringListModel text({QStringLiteral("général"), QStringLiteral("annonces")});
    QStringListModel voice({QStringLiteral("salon")});
    SectionedListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFirst(&text);
    model.setSecond(&voice);

    const QHash<int, QByteArray> names = model.roleNames();
    const int kind = names.key("rowKind");
    const int section = names.key("section");
    const int display = names.key("display");
    const auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex at = model.index(row);
            rows.append(at.data(kind).toString() == QLatin1String("section")
                            ? QStringLiteral("[%1]").arg(at.data(section).toInt())
                            : at.data(display).toString());
        }
        return rows.join(QLatin1Char(' '));
    };
    EXPECT_EQ(shown(), QStringLiteral("[0] général annonces [1] salon"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    voice.insertRows(1, 2);
    voice.setData(voice.index(1), QStringLiteral("musique"));
    voice.setData(voice.index(2), QStringLiteral("jeux"));
    text.removeRows(0, 1);
    text.moveRows({}, 0, 1, {}, 0); // nothing to move: one row left
    text.setData(text.index(0), QStringLiteral("infos"));
    EXPECT_EQ(shown(), QStringLiteral("[0] infos [1] salon musique jeux"));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last()[0].toModelIndex().row(), 1);

    // Both sections stay when a list is empty.
    text.setStringList({});
    EXPECT_EQ(shown(), QStringLiteral("[0] [1] salon musique jeux"));
}

} // namespace
