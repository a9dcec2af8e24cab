/*
 * Checks the fixed list of channel icons and how a stored key resolves to a glyph. Several entries
 * are pinned by position, so inserting or moving an icon fails the first test. The second test
 * covers the fallback, which depends on whether the channel is a voice channel.
 */
#include "models/channel_icon_catalog.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const ChannelIconGlyph kTag{"tag", false, false};
const ChannelIconGlyph kVolumeUp{"volume_up", true, false};

TEST(ChannelIconCatalog, HoldsTheFiftyFourIconsInOrderWithDistinctKeys) {
    const auto &entries = ChannelIconCatalog::entries();
    ASSERT_EQ(entries.size(), 54);
    QSet<QString> keys;
    for (const ChannelIcon &entry : entries)
        keys.insert(entry.key);
    // A set drops repeats, so a duplicated key would leave fewer than 54.
    EXPECT_EQ(keys.size(), 54);

    EXPECT_EQ(entries.first().key, "tag");
    EXPECT_EQ(entries.at(15).key, "volume_up");
    EXPECT_EQ(entries.last().key, "terminal");
    EXPECT_EQ(entries.at(2).icon, (ChannelIconGlyph{"chat_bubble_outline", false, false}));
    EXPECT_EQ(entries.at(32).icon, (ChannelIconGlyph{"help_outline", false, true}));
    EXPECT_EQ(entries.at(35).label, "École");
    EXPECT_EQ(entries.at(45).label, "Événement");
}

TEST(ChannelIconCatalog, ResolvesTrimmedKeysAndFallsBackByChannelType) {
    struct Case {
        QString key;
        bool voice;
        ChannelIconGlyph expected;
    };
    // Keys are trimmed but case-sensitive: "Forum" is unknown and gives the fallback. A known key
    // ignores the channel type, and its glyph may have another name, as with "lock".
    const QList<Case> cases = {
        {"  forum ", false, {"forum", true, false}},
        {"forum", true, {"forum", true, false}},
        {"Forum", true, kVolumeUp},
        {"Forum", false, kTag},
        {"", true, kVolumeUp},
        {"   ", false, kTag},
        {"lock", false, {"lock_outline", false, false}},
        {"inconnu", false, kTag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ChannelIconCatalog::resolve(c.key, c.voice), c.expected);
    }
}

} // namespace
