// Who speaks, between member processes in one voice room: the levels each member measures of the
// others' audio and of his own microphone, the mute, and the sidebar store that follows them.

#include "voice_room_process_test.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace {

constexpr qint64 kChannel = 12;

using VoiceMeshLevelsTest = VoiceRoomProcessTest;

bool speaks(const QJsonObject &entry) {
    return entry.value("speaking").toBool();
}

TEST_F(VoiceMeshLevelsTest, OnlyTheMemberWhoTalksSpeaksAndHisMuteShowsEverywhere) {
    auto camille = member("camille", 250, 1000, 100);
    auto lucas = member("lucas", 250, 1000, 100);
    auto ines = member("ines", 250, 1000, 100);
    const QList<VoiceMemberProcess *> all = {camille.get(), lucas.get(), ines.get()};
    for (VoiceMemberProcess *m : all)
        ASSERT_EQ(m->join(kChannel), QString()) << m->login().toStdString();
    ASSERT_TRUE(allConnected(all)) << describe(all);

    camille->writer.setTone(440);
    EXPECT_TRUE(waitUntil(
        [&] { return speaks(lucas->peer(1)) && speaks(ines->peer(1)) && speaks(camille->peer(1)); }, 30000))
        << describe(all);
    // For a second, in every member's list, camille speaks and nobody else does; the sidebar store
    // of each says the same.
    for (VoiceMemberProcess *m : all)
        m->takeStates();
    spinFor(1000);
    for (VoiceMemberProcess *m : all) {
        SCOPED_TRACE(m->login().toStdString());
        // States are printed on change only: those of the second, and the one in force.
        const QList<QJsonObject> states = m->takeStates() + QList<QJsonObject>{m->state()};
        for (const QJsonObject &state : states) {
            for (const QJsonValue &entry : state.value("peers").toArray()) {
                const qint64 id = entry.toObject().value("user_id").toInteger();
                if (id != 1) {
                    EXPECT_FALSE(speaks(entry.toObject())) << "member " << id << " speaks";
                }
            }
        }
        // A loaded machine may starve the tone for a sample or two: she speaks again at once, and
        // the sidebar store says the same as the list.
        EXPECT_TRUE(waitUntil([&] {
            return speaks(m->peer(1)) && m->peer(1).value("audio_level").toInt() >= 20;
        })) << m->peer(1).value("audio_level").toInt();
        const auto sidebarSaysOnlyCamille = [&] {
            const QJsonArray rows = m->sidebar(kChannel);
            return rows.size() == 3 && std::all_of(rows.begin(), rows.end(), [](const QJsonValue &row) {
                       return speaks(row.toObject()) == (row.toObject().value("user_id").toInteger() == 1);
                   });
        };
        EXPECT_TRUE(waitUntil(sidebarSaysOnlyCamille))
            << QJsonDocument(m->sidebar(kChannel)).toJson(QJsonDocument::Compact).toStdString();
    }

    // She mutes: her ring goes off everywhere (within half a second on an idle machine; the bound
    // leaves room for a loaded one), and the others' lists say she is muted once they have polled
    // the site.
    camille->send("mute");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(camille->waitDone("mute"), QString());
    EXPECT_TRUE(camille->state().value("muted").toBool());
    EXPECT_TRUE(waitUntil(
        [&] {
            return !speaks(lucas->peer(1)) && !speaks(ines->peer(1)) && !speaks(camille->peer(1)) &&
                   camille->peer(1).value("muted").toBool();
        },
        3000))
        << "after " << clock.elapsed() << " ms";
    std::cout << "ring off everywhere " << clock.elapsed() << " ms after the mute\n";
    EXPECT_TRUE(waitUntil(
        [&] { return lucas->peer(1).value("muted").toBool() && ines->peer(1).value("muted").toBool(); },
        10000));
    for (VoiceMemberProcess *m : QList<VoiceMemberProcess *>{lucas.get(), ines.get()}) {
        const QJsonObject row = m->sidebar(kChannel).at(0).toObject();
        EXPECT_EQ(row.value("user_id").toInteger(), 1);
        EXPECT_TRUE(row.value("muted").toBool()) << m->login().toStdString();
        EXPECT_FALSE(speaks(row));
    }
    camille->writer.setSilent();
}

} // namespace
