// A cache file as members have it on disk (tests/fixtures/messenger_cache_v1.db, written by the
// client before the cache carried records) reads as records (its servers and its channels' messages,
// rows in the odd shapes of a site included), and what this client writes back keeps the file's shape.

#include "models/channel_message.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Kept in the source tree and only ever copied from, so each run starts from the same bytes.
const QString kFixture = QStringLiteral(ZVR_SOURCE_DIR "/tests/fixtures/messenger_cache_v1.db");

// Asked for at each use, because the tests reset the cache midway to imitate a new start.
MessengerLocalCache &cache() {
    return MessengerLocalCache::instance();
}

/// The value stored under a key, read beside the cache's own connection.
QJsonValue storedValue(const QString &path, const char *key) {
    sqlite3 *db = nullptr;
    QByteArray text;
    // Opened read-only, so looking at the file cannot change what the cache finds in it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k = ?1", -1, &stmt, nullptr);
        // SQLITE_STATIC means SQLite keeps the pointer without copying the text, so the key must
        // stay valid until the statement is finalized. The callers pass literals, which do.
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        // Finalizing comes after the text has been copied into the byte array, since the column's
        // pointer dies with the statement.
        sqlite3_finalize(stmt);
    }
    // Outside the condition, because a failed open can still hand back a handle that has to be
    // closed.
    sqlite3_close(db);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // A missing key leaves the text empty, which parses to no document and comes back as an empty
    // object. The callers' checks on arrays and keys then fail instead of passing by accident.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Works on a copy of the fixture, both through the cache and directly through SQLite, so that the
// records and the stored text can be checked against each other.
class MessengerCacheFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The cache may rewrite the file it opens: it reads a copy.
        ASSERT_TRUE(QFile::copy(kFixture, dbPath()));
        // QFile::copy carries the permissions over, and a fixture that is read-only in the source
        // tree would give a copy the cache cannot write to.
        ASSERT_TRUE(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner));
        WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr"));
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting(dir.path());
        // Comes last: the origin and the directory must be in place when the cache first looks for
        // this member's entries.
        runSync(cache().setSignedInMember(1));
    }
    void TearDown() override {
        // Reset first, so the cache no longer works on a file whose folder is about to be deleted.
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting({});
        WpApiServiceTesting::restoreSettings();
    }
    // The name the cache looks for in its directory. The copy must bear it, or the cache would
    // start with a new, empty file.
    QString dbPath() const { return dir.filePath(QStringLiteral("zvr_messenger_cache.db")); }

    QTemporaryDir dir;
};

// Lists compare in order, so these stand in the order of the file. The empty icons match the empty
// strings stored there.
const QList<MessengerServer> kServers{
    {1, QStringLiteral("Les Rôlistes du Dimanche"), QString()},
    {2, QStringLiteral("Speedrun FR"), QString()},
    {3, QStringLiteral("Club Rétro 16-bit"), QString()},
};

// The whole detail expected for server 1. It is built anew for each comparison, once before and
// once after the file has been written back.
MessengerServerDetail serverOne() {
    MessengerServerDetail detail;
    detail.server =
        MessengerServerSettings{1, QStringLiteral("Les Rôlistes du Dimanche"), QString(), QString(), true};
    // The last channel differs from the others by having no icon and a 5 where they have 0, so a
    // reader that ignored either field would be caught.
    detail.channels = {
        {10, QStringLiteral("général"), QStringLiteral("text"), QStringLiteral("chat"), 0},
        {11, QStringLiteral("annonces"), QStringLiteral("text"), QStringLiteral("campaign"), 0},
        {12, QStringLiteral("Taverne vocale"), QStringLiteral("voice"), QStringLiteral("headphones"), 0},
        {13, QStringLiteral("Raid du jeudi"), QStringLiteral("voice"), QString(), 5},
    };
    detail.role = QStringLiteral("owner");
    return detail;
}

TEST_F(MessengerCacheFixtureTest, TheServerEntriesOfAnEarlierFileReadAsRecords) {
    EXPECT_EQ(runSync(cache().getServers()), kServers);
    EXPECT_EQ(runSync(cache().getServerDetail(1)), serverOne());
    // Server 2 is in the list of servers but has no detail entry, and that reads as no value
    // rather than as an empty detail.
    EXPECT_FALSE(runSync(cache().getServerDetail(2)).has_value()) << "server 2 was never opened";
    EXPECT_TRUE(runSync(cache().getChannelMessages(10)).has_value()) << "the channel entries stay";
}

TEST_F(MessengerCacheFixtureTest, WhatIsWrittenBackKeepsTheFilesShapeAndReadsBackEqual) {
    // What is written comes only from the records just read, so anything the records failed to
    // carry would be lost from the file and show below.
    runSync(cache().putServers(runSync(cache().getServers())));
    runSync(cache().putServerDetail(1, *runSync(cache().getServerDetail(1))));

    // Read as raw JSON, because reading through the cache could hide a change that its writer and
    // its reader share.
    const QJsonValue servers = storedValue(dbPath(), "servers");
    ASSERT_TRUE(servers.isArray());
    ASSERT_EQ(servers.toArray().size(), 3);
    // Objects compare whole: an added or missing key fails, and the empty icon must be stored as
    // an empty string, not left out or null.
    EXPECT_EQ(servers.toArray().at(0).toObject(),
              (QJsonObject{{"id", 1}, {"name", "Les Rôlistes du Dimanche"}, {"icon_url", ""}}));
    // The server's id is part of the key, so each detail is an entry of its own.
    const QJsonObject detail = storedValue(dbPath(), "server_1").toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list here.
    EXPECT_EQ(detail.keys(), (QStringList{"channels", "role", "server"}));
    EXPECT_EQ(detail.value("channels").toArray().size(), 4);
    // The stored value must be a JSON boolean; the number 1 would not compare equal.
    EXPECT_EQ(detail.value("server").toObject().value("is_public"), QJsonValue(true));

    // As the next start reads it.
    MessengerLocalCache::resetForTesting();
    MessengerLocalCache::setDirectoryForTesting(dir.path());
    runSync(cache().setSignedInMember(1));
    EXPECT_EQ(runSync(cache().getServers()), kServers);
    EXPECT_EQ(runSync(cache().getServerDetail(1)), serverOne());
}

TEST_F(MessengerCacheFixtureTest, AChannelAsTheSiteAnsweredReadsWhole) {
    const std::optional<ChannelMessagePage> page = runSync(cache().getChannelMessages(10));
    ASSERT_TRUE(page);
    // Three outcomes are possible here: true, false and not said. The check accepts the first
    // only.
    EXPECT_EQ(page->canPin, std::optional<bool>(true));
    ASSERT_EQ(page->messages.size(), 3);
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
    // The whole record is compared, so the emoji and accents of the text must have come through
    // the file intact.
    EXPECT_EQ(page->messages[0], welcome);
    EXPECT_EQ(page->pinned, QList<ChannelMessage>{welcome});
    EXPECT_EQ(page->messages[1].id, 51);
    EXPECT_EQ(page->messages[1].shownStatus(), QStringLiteral("idle"));
    EXPECT_TRUE(page->messages[1].reactions.isEmpty());
    EXPECT_EQ(page->messages[2].id, 52);
    EXPECT_EQ(page->messages[2].reactions,
              (QList<ChannelMessageReaction>{{QStringLiteral("🔥"), QStringLiteral("fire"), 2, true}}));
    EXPECT_EQ(page->messages[2].time(), QStringLiteral("14/12/2026 18:07"));

    // Written again by this release, the entry reads back as the same records.
    runSync(cache().putChannelMessages(10, *page));
    // Both sides are optionals: an entry that had vanished would compare unequal instead of being
    // dereferenced.
    EXPECT_EQ(runSync(cache().getChannelMessages(10)), page);
}

TEST_F(MessengerCacheFixtureTest, RowsInTheOddShapesOfASiteRead) {
    const std::optional<ChannelMessagePage> page = runSync(cache().getChannelMessages(9001));
    ASSERT_TRUE(page);
    // Null is kept apart from false, so a page can say that the right to pin is unknown.
    EXPECT_FALSE(page->canPin.has_value()) << "stored as null: the site said nothing";
    ASSERT_EQ(page->messages.size(), 2);

    const ChannelMessage &textIds = page->messages[0];
    EXPECT_EQ(textIds.id, 41);
    EXPECT_EQ(textIds.userId, 3);
    EXPECT_FALSE(textIds.displayName.has_value());
    EXPECT_EQ(textIds.shownName(), QStringLiteral("Membre"));
    EXPECT_FALSE(textIds.pinned) << "only the value true pins";
    EXPECT_EQ(textIds.reactions, (QList<ChannelMessageReaction>{{QStringLiteral("👍"), QString(), 2, true}}));
    // This message is listed as pinned while its own flag says otherwise; the reader keeps both as
    // stored and does not derive one from the other.
    EXPECT_EQ(page->pinned, QList<ChannelMessage>{textIds});

    const ChannelMessage &image = page->messages[1];
    EXPECT_EQ(image.id, 42);
    EXPECT_EQ(image.userId, 2);
    EXPECT_FALSE(image.displayName.has_value());
    EXPECT_EQ(image.initial(), QStringLiteral("M"));
    EXPECT_EQ(image.content, QString());
    EXPECT_EQ(image.imageUrl, QStringLiteral("https://www.zentrovia.fr/wp-content/uploads/a.png"));
    EXPECT_TRUE(image.reactions.isEmpty());

    // The odd rows are written in the client's own form, and reading them again must give the same
    // records, absent names and unknown pin right included.
    runSync(cache().putChannelMessages(9001, *page));
    EXPECT_EQ(runSync(cache().getChannelMessages(9001)), page);
    // Channel 11 is listed among server 1's channels, yet no messages were stored for it.
    EXPECT_FALSE(runSync(cache().getChannelMessages(11)).has_value());
}

} // namespace
