/*
 * Checks the permission bits that the messenger's local cache leaves on its folder, its SQLite
 * file and the files SQLite puts beside it. The fixture fixes the umask at 022, points the cache
 * at a subfolder that does not exist yet, and puts both back afterwards. The tests trigger an
 * opening through an ordinary cache call, then read the modes from disk.
 */
#include "models/messenger_server.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

MessengerLocalCache &cache() {
    return MessengerLocalCache::instance();
}

/// The mode bits of a file or folder, as `ls -l` shows them.
mode_t modeOf(const QString &path) {
    struct stat info {};
    // A failed stat gives 0, which none of the expected modes equals, so a missing file fails the
    // comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file-type bits: 0100600 becomes 0600.
    return info.st_mode & 07777;
}

// Under the usual umask (022) the cache would be readable by every account of the machine.
class MessengerCachePrivacyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The umask belongs to the whole process, so the old one is kept for TearDown.
        previousMask = ::umask(022);
        WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr"));
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting(folder());
    }
    void TearDown() override {
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting({});
        WpApiServiceTesting::restoreSettings();
        ::umask(previousMask);
    }
    // QTemporaryDir makes its own folder 0700 already; only a subfolder shows what the cache
    // itself creates.
    QString folder() const { return dir.filePath(QStringLiteral("app")); }
    QString dbPath() const { return folder() + QStringLiteral("/zvr_messenger_cache.db"); }

    QTemporaryDir dir;
    mode_t previousMask = 022;
};

TEST_F(MessengerCachePrivacyTest, TheFolderTheFileAndItsJournalAreTheOwnersAlone) {
    runSync(cache().putServers({MessengerServer::fromJson(QJsonObject{{"id", 1}, {"name", "Rétro"}})}));
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(dbPath()), 0600u);

    // A journal made while a write is under way takes the file's mode.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // The transaction is left open because SQLite removes a rollback journal once the transaction
    // ends.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO kv VALUES ('x', '1', 0);", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_TRUE(QFileInfo::exists(dbPath() + "-journal"));
    EXPECT_EQ(modeOf(dbPath() + "-journal"), 0600u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(MessengerCachePrivacyTest, AnEarlierRunsOpenFilesAreNarrowedAtTheNextStart) {
    runSync(cache().putServers({MessengerServer::fromJson(QJsonObject{{"id", 1}})}));
    // The cache must be closed here, so that the next call goes through an opening and meets the
    // modes set below.
    MessengerLocalCache::resetForTesting();
    // As an earlier version left them: a folder and files readable by everyone, a WAL beside.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dbPath()).constData(), 0644), 0);
    QFile wal(dbPath() + "-wal");
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.close();
    ASSERT_EQ(::chmod(QFile::encodeName(wal.fileName()).constData(), 0644), 0);

    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(dbPath()), 0600u);
    // SQLite may delete a leftover empty WAL while opening, so its mode is checked only if it is
    // still there.
    if (QFileInfo::exists(wal.fileName())) {
        EXPECT_EQ(modeOf(wal.fileName()), 0600u);
    }
}

} // namespace
