/*
 * Feeds call records parsed from JSON literals into a DmCallBarState and checks what it exposes
 * for display. The table changes the viewing user's id, the mute flag and the record, because
 * name, picture and ringing direction depend on which side of the call the viewer is. The other
 * test passes the record as a variant map and counts change notifications.
 */
#include "voice/dm_call_bar_state.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Malformed JSON parses to a null document, whose object is empty, so a typo in a literal shows up
// as an empty record and not as a parse error.
DmCallRecord record(const char *json) {
    return DmCallRecord(QJsonDocument::fromJson(json).object());
}

// camille (1) calls lucas (2).
constexpr const char *kRinging =
    R"({"id":5,"status":"ringing","caller_id":1,"caller":{"display_name":"Camille","avatar_url":"https://cdn/c.png"},)"
    R"("callee":{"display_name":" Lucas ","avatar_url":""},"local_peer_name":"Lucas M.","local_peer_avatar":" https://cdn/l.png "})";

TEST(DmCallBar, ShowsTheOtherPartyTheStateAndTheButtonsOfEachSide) {
    struct Case {
        const char *name;
        const char *json;
        qint64 myUserId;
        bool muted;
        const char *label, *picture, *initial, *statusLine;
        bool incoming, outgoing, active;
    };
    // Traced for kRinging and user 1: the other party is the callee, whose trimmed display name
    // "Lucas" wins over "Lucas M."; his avatar is empty, so the trimmed local_peer_avatar is used.
    // User 2 gets the caller's fields.
    const QList<Case> cases = {
        {"caller while it rings", kRinging, 1, false, "Lucas", "https://cdn/l.png", "L", "Appel en cours…",
         false, true, false},
        {"callee while it rings", kRinging, 2, false, "Camille", "https://cdn/c.png", "C", "Appel entrant…",
         true, false, false},
        // A page that does not know its member yet sees its own ringing call as received.
        {"caller whose id is unknown", kRinging, 0, false, "Camille", "https://cdn/c.png", "C",
         "Appel entrant…", true, false, false},
        {"active", R"({"id":5,"status":"active","caller_id":1,"callee":{"display_name":"Lucas"}})", 1, false,
         "Lucas", "", "L", "En communication", false, false, true},
        {"active and muted", R"({"id":5,"status":"active","caller_id":1,"callee":{"display_name":"Lucas"}})",
         2, true, "Membre", "", "M", "Micro coupé", false, false, true},
        {"another status", R"({"id":5,"status":"on_hold","caller_id":2,"caller":{"display_name":"lucas"}})",
         1, false, "lucas", "", "L", "on_hold", false, false, false},
        {"initial of a whole character",
         R"({"id":5,"status":"ringing","caller_id":2,"caller":{"display_name":"éric"}})", 1, false, "éric",
         "", "É", "Appel entrant…", true, false, false},
        {"no name anywhere", R"({"id":5,"status":"ringing","caller_id":1,"callee":"?"})", 1, false, "Membre",
         "", "M", "Appel en cours…", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DmCallBarState bar;
        bar.setRecord(record(c.json));
        bar.setMyUserId(c.myUserId);
        bar.setMuted(c.muted);
        EXPECT_TRUE(bar.shown());
        EXPECT_EQ(bar.label().toStdString(), c.label);
        EXPECT_EQ(bar.picture().toStdString(), c.picture);
        EXPECT_EQ(bar.initial().toStdString(), c.initial);
        EXPECT_EQ(bar.statusLine().toStdString(), c.statusLine);
        EXPECT_EQ(bar.incoming(), c.incoming);
        EXPECT_EQ(bar.outgoing(), c.outgoing);
        EXPECT_EQ(bar.active(), c.active);
    }
}

TEST(DmCallBar, ShowsNothingWithoutACallAndFollowsTheControllersMap) {
    DmCallBarState bar;
    EXPECT_FALSE(bar.shown());
    EXPECT_FALSE(bar.incoming());
    EXPECT_TRUE(bar.label().isEmpty());
    int changes = 0;
    QObject::connect(&bar, &DmCallBarState::changed, [&] { ++changes; });
    // The same map is set twice but only one change is expected: an equal record must not notify
    // again.
    bar.setCall(record(kRinging).fields.toVariantMap());
    bar.setCall(record(kRinging).fields.toVariantMap());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(bar.shown());
    // An empty map means no call, which hides the bar.
    bar.setCall({});
    EXPECT_FALSE(bar.shown());
}

} // namespace
