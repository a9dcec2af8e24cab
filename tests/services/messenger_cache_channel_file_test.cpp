// A cache file written by an earlier release (tests/fixtures/messenger_cache_v1.db, see its README):
// its channel entries still read, as records, and write back unchanged in meaning.

#include "models/channel_message.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The source directory is joined to the path at compile time, so the fixture is found wherever the
// test is run from.
const QString kFixture = QStringLiteral(ZVR_SOURCE_DIR "/tests/fixtures/messenger_cache_v1.db");

MessengerLocalCache &cache() {
    return MessengerLocalCache::instance();
}

// Gives each test its own copy of the fixture and points the process-wide cache at it.
class MessengerCacheChannelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A copy: the cache may rewrite the file it opens. The file's scope: this origin, member 1.
        ASSERT_TRUE(QFile::copy(kFixture, dir.filePath(QStringLiteral("zvr_messenger_cache.db"))));
        // The origin and the directory are set before the member is named, so that the cache opens
        // the copy in the scope it was written for. Under another member the entries would not be
        // kept.
        WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr"));
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting(dir.path());
        runSync(cache().setSignedInMember(1));
    }
    void TearDown() override {
        // The cache is reset while the folder still exists; the temporary folder is deleted only
        // afterwards, with the fixture object.
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting({});
        WpApiServiceTesting::restoreSettings();
    }

    QTemporaryDir dir;
};

TEST_F(MessengerCacheChannelFileTest, AChannelAsTheSiteAnsweredReadsWhole) {
    const std::optional<ChannelMessagePage> page = runSync(cache().getChannelMessages(10));
    ASSERT_TRUE(page);
    // Compared as an optional, so a missing value fails just as false would.
    EXPECT_EQ(page->canPin, std::optional<bool>(true));
    ASSERT_EQ(page->messages.size(), 3);
    // The expected record is built by hand and compared whole: a field not set here must have kept
    // its default in the record read.
    ChannelMessage welcome;
    welcome.id = 50;
    welcome.userId = 1;
    welcome.displayName = QStringLiteral("Camille Laurent");
    welcome.username = QStringLiteral("camille");
    welcome.status = QStringLiteral("online");
    welcome.content = QStringLiteral("Bienvenue sur le serveur ! Présentez-vous ici 🙂");
    welcome.createdAt = QStringLiteral("2026-12-14 18:02:11");
    welcome.pinned = true;
    welcome.reactions = {{QStringLiteral("👍"), QStringLiteral("thumbsup"), 1, false}};
    EXPECT_EQ(page->messages[0], welcome);
    // The pinned list carries the full record, equal to the one among the messages.
    EXPECT_EQ(page->pinned, QList<ChannelMessage>{welcome});
    EXPECT_EQ(page->messages[1].id, 51);
    EXPECT_EQ(page->messages[1].shownStatus(), QStringLiteral("idle"));
    EXPECT_TRUE(page->messages[1].reactions.isEmpty());
    EXPECT_EQ(page->messages[2].id, 52);
    EXPECT_EQ(page->messages[2].reactions,
              (QList<ChannelMessageReaction>{{QStringLiteral("🔥"), QStringLiteral("fire"), 2, true}}));
    // The stored form, year first and with seconds, is shown day first and without them.
    EXPECT_EQ(page->messages[2].time(), QStringLiteral("14/12/2026 18:07"));

    // Written again by this release, the entry reads back as the same records.
    runSync(cache().putChannelMessages(10, *page));
    // Compares records and not bytes, so the entry may be laid out differently in the file as long
    // as it means the same.
    EXPECT_EQ(runSync(cache().getChannelMessages(10)), page);
}

TEST_F(MessengerCacheChannelFileTest, RowsInTheOddShapesOfASiteRead) {
    const std::optional<ChannelMessagePage> page = runSync(cache().getChannelMessages(9001));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->canPin.has_value()) << "stored as null: the site said nothing";
    ASSERT_EQ(page->messages.size(), 2);

    const ChannelMessage &textIds = page->messages[0];
    EXPECT_EQ(textIds.id, 41);
    EXPECT_EQ(textIds.userId, 3);
    EXPECT_FALSE(textIds.displayName.has_value());
    // With no display name, a general word stands in for it, and the initial checked further down
    // is that word's first letter.
    EXPECT_EQ(textIds.shownName(), QStringLiteral("Membre"));
    EXPECT_FALSE(textIds.pinned) << "only the value true pins";
    EXPECT_EQ(textIds.reactions, (QList<ChannelMessageReaction>{{QStringLiteral("👍"), QString(), 2, true}}));
    // The pinned list is read on its own: this message is in it although its own flag is false.
    EXPECT_EQ(page->pinned, QList<ChannelMessage>{textIds});

    const ChannelMessage &image = page->messages[1];
    EXPECT_EQ(image.id, 42);
    EXPECT_EQ(image.userId, 2);
    EXPECT_FALSE(image.displayName.has_value());
    EXPECT_EQ(image.initial(), QStringLiteral("M"));
    // A message with only an image has an empty text, not a missing one.
    EXPECT_EQ(image.content, QString());
    EXPECT_EQ(image.imageUrl, QStringLiteral("https://www.zentrovia.fr/wp-content/uploads/a.png"));
    EXPECT_TRUE(image.reactions.isEmpty());

    runSync(cache().putChannelMessages(9001, *page));
    EXPECT_EQ(runSync(cache().getChannelMessages(9001)), page);
    // A channel that has no entry gives no value, which differs from a page without messages.
    EXPECT_FALSE(runSync(cache().getChannelMessages(11)).has_value());
}

} // namespace
