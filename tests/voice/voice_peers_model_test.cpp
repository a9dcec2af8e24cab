// The pane's member list model: changed by difference on the member id, so that a level sample that
// changes nothing redraws nothing.

#include "voice/voice_peers_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Checks the member list model by counting the row signals of each update, and checks the rule
// that turns a room entry into a chip. The helper builds chips whose name follows from the id and
// whose speaking flag starts at level 0.06, so equal arguments give equal chips. The first test
// feeds one model a series of lists, each compared with the rows left by the one before, while the
// second runs a table of independent cases.
VoicePeerChip chip(qint64 id, double level = 0.0, bool muted = false) {
    VoicePeerChip c;
    c.userId = id;
    c.displayName = QStringLiteral("Membre %1").arg(id);
    c.level = level;
    c.speaking = level >= 0.06;
    c.muted = muted;
    return c;
}

TEST(VoicePeersModel, ChangesByDifferenceOnTheMemberId) {
    VoicePeersModel model;
    // Attached while the model is still empty, so it checks the signals against the rows from the
    // first change on. In Fatal mode an inconsistency aborts the test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setChips({chip(1), chip(2), chip(3)});
    ASSERT_EQ(model.rowCount(), 3);

    // The spies start after the first fill, so its insertions are not counted. Their counts add up
    // over the steps below and are never reset.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    // A sample that changes nothing.
    model.setChips({chip(1), chip(2), chip(3)});
    EXPECT_EQ(changed.count() + inserted.count() + removed.count() + moved.count(), 0);

    // One member's level: his row only.
    model.setChips({chip(1), chip(2, 0.4), chip(3)});
    ASSERT_EQ(changed.count(), 1);
    // Row 1 is member 2. His level and his speaking flag both change, as 0.4 is above 0.06, yet
    // one signal covers both.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.data(model.index(1), VoicePeersModel::SpeakingRole).toBool(), true);
    EXPECT_DOUBLE_EQ(model.data(model.index(1), VoicePeersModel::LevelRole).toDouble(), 0.4);

    // One leaves, one comes, one moves.
    model.setChips({chip(3), chip(1), chip(4, 0.0, true)});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(model.data(model.index(0), VoicePeersModel::UserIdRole).toDouble(), 3);
    EXPECT_EQ(model.data(model.index(2), VoicePeersModel::DisplayNameRole).toString(), QString("Membre 4"));
    EXPECT_TRUE(model.data(model.index(2), VoicePeersModel::MutedRole).toBool());
}

// The threshold is inclusive: 0.06 speaks and 0.059 does not. A missing name and a null one both
// become "Membre". The local mute reaches only the entry marked is_self, and a mute by the site
// leaves the speaking flag alone.
TEST(VoicePeersModel, AChipOfARoomEntry) {
    struct Case {
        const char *name;
        QJsonObject fields;
        double level;
        bool localMuted;
        QString displayName;
        bool muted;
        bool isSelf;
        bool speaking;
    };
    const QList<Case> cases = {
        {"a member", {{"user_id", 2}, {"display_name", "Lucas"}}, 0.06, false, "Lucas", false, false, true},
        {"no name", {{"user_id", 2}}, 0.0, false, "Membre", false, false, false},
        {"a null name",
         {{"user_id", 2}, {"display_name", QJsonValue()}},
         0.0,
         false,
         "Membre",
         false,
         false,
         false},
        {"muted by the site", {{"user_id", 2}, {"muted", true}}, 0.5, false, "Membre", true, false, true},
        {"the local mute on another chip", {{"user_id", 2}}, 0.0, true, "Membre", false, false, false},
        {"the own chip follows the local mute",
         {{"user_id", 1}, {"is_self", true}},
         0.0,
         true,
         "Membre",
         true,
         true,
         false},
        {"below the threshold", {{"user_id", 2}}, 0.059, false, "Membre", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VoicePeerChip result = VoicePeerChip::of(VoicePeerEntry(c.fields), c.level, c.localMuted);
        EXPECT_EQ(result.displayName, c.displayName);
        EXPECT_EQ(result.muted, c.muted);
        EXPECT_EQ(result.isSelf, c.isSelf);
        EXPECT_EQ(result.speaking, c.speaking);
        EXPECT_DOUBLE_EQ(result.level, c.level);
    }
}

} // namespace
