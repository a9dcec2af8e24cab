#include "models/community_notification_entry.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The kinds the site sends read in French under the message; a kind the client does not know is
// shown as sent rather than hidden, so a new kind of the site still tells something.
TEST(CommunityNotificationEntry, KnownKindsReadInFrenchOthersAsSent) {
    struct Case {
        const char *json;
        const char *subtitle;
    };
    const Case cases[] = {
        {R"({"type": "like"})", "a aimé"},
        {R"({"type": "follow"})", "vous suit"},
        {R"({"type": "friend_request"})", "demande d’ami"},
        {R"({"type": "friend_accept"})", "demande d’ami acceptée"},
        {R"({})", "info"},
        {R"({"type": null})", "info"},
        {R"({"type": "info"})", "info"},
        {R"({"type": "mention"})", "mention"},
        {R"({"type": "Like"})", "Like"},
        {R"({"type": 7})", "7"},
        {R"({"type": ""})", ""},
    };
    for (const Case &c : cases) {
        const auto entry = CommunityNotificationEntry::fromJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(entry.subtitle().toStdString(), c.subtitle) << c.json;
    }
}

} // namespace
