// A cache file as members have it on disk (tests/fixtures/messenger_cache_v1.db, written by the
// client before the cache carried records) reads as records, and what this client writes back keeps
// the file's shape.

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

const QString kFixture = QStringLiteral(ZVR_SOURCE_DIR "/tests/fixtures/messenger_cache_v1.db");

MessengerLocalCache &cache() {
    return MessengerLocalCache::instance();
}

/// The value stored under a key, read beside the cache's own connection.
QJsonValue storedValue(const QString &path, const char *key) {
    sqlite3 *db = nullptr;
    QByteArray text;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

class MessengerCacheFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The cache may rewrite the file it opens: it reads a copy.
        ASSERT_TRUE(QFile::copy(kFixture, dbPath()));
        ASSERT_TRUE(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner));
        WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr"));
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting(dir.path());
        runSync(cache().setSignedInMember(1));
    }
    void TearDown() override {
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting({});
        WpApiServiceTesting::restoreSettings();
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("zvr_messenger_cache.db")); }

    QTemporaryDir dir;
};

const QList<MessengerServer> kServers{
    {1, QStringLiteral("Les Rôlistes du Dimanche"), QString()},
    {2, QStringLiteral("Speedrun FR"), QString()},
    {3, QStringLiteral("Club Rétro 16-bit"), QString()},
};

MessengerServerDetail serverOne() {
    MessengerServerDetail detail;
    detail.server =
        MessengerServerSettings{1, QStringLiteral("Les Rôlistes du Dimanche"), QString(), QString(), true};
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
    EXPECT_FALSE(runSync(cache().getServerDetail(2)).has_value()) << "server 2 was never opened";
    EXPECT_TRUE(runSync(cache().getChannelMessages(10)).has_value()) << "the channel entries stay";
}

TEST_F(MessengerCacheFixtureTest, WhatIsWrittenBackKeepsTheFilesShapeAndReadsBackEqual) {
    runSync(cache().putServers(runSync(cache().getServers())));
    runSync(cache().putServerDetail(1, *runSync(cache().getServerDetail(1))));

    const QJsonValue servers = storedValue(dbPath(), "servers");
    ASSERT_TRUE(servers.isArray());
    ASSERT_EQ(servers.toArray().size(), 3);
    EXPECT_EQ(servers.toArray().at(0).toObject(),
              (QJsonObject{{"id", 1}, {"name", "Les Rôlistes du Dimanche"}, {"icon_url", ""}}));
    const QJsonObject detail = storedValue(dbPath(), "server_1").toObject();
    EXPECT_EQ(detail.keys(), (QStringList{"channels", "role", "server"}));
    EXPECT_EQ(detail.value("channels").toArray().size(), 4);
    EXPECT_EQ(detail.value("server").toObject().value("is_public"), QJsonValue(true));

    // As the next start reads it.
    MessengerLocalCache::resetForTesting();
    MessengerLocalCache::setDirectoryForTesting(dir.path());
    runSync(cache().setSignedInMember(1));
    EXPECT_EQ(runSync(cache().getServers()), kServers);
    EXPECT_EQ(runSync(cache().getServerDetail(1)), serverOne());
}

} // namespace
