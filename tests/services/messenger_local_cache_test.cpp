/*
 * Exercises the messenger's on-disk cache through its coroutine calls and checks the outcome both
 * by reading back through the cache and by opening the same SQLite file on a second connection.
 * The cache is one instance for the whole process, so the fixture resets it around each test and
 * gives it a fresh folder. A cache call opens the database when it is not open yet, so a test that
 * prepares a file or changes the origin does it between a reset and the next call. The tests cover
 * whose entries they are, the stored JSON, call order and threads, failed openings, unreadable
 * files and a locked file at sign-out.
 */
#include "services/messenger_cache_file.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "support/cpu_time.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

const QString kOriginA = QStringLiteral("https://www.zentrovia.fr");
const QString kOriginB = QStringLiteral("https://staging.zentrovia.fr");

MessengerLocalCache &cache() {
    return MessengerLocalCache::instance();
}

MessengerServer server(int id, const QString &name) {
    return {id, name, {}};
}

/// A server's detail with a role and nothing else.
MessengerServerDetail detail(const QString &role) {
    return {std::nullopt, {}, role};
}

/// Direct access to the database file, beside the cache's own connection.
class RawDb {
public:
    explicit RawDb(const QString &path) {
        // Without SQLITE_OPEN_CREATE a missing file is a failure here, so this helper cannot make
        // the file whose existence a test wants to prove. sqlite3_close accepts a null handle, so
        // the destructor needs no check.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    ~RawDb() { sqlite3_close(m_db); }

    struct Row {
        QString value;
        qint64 updatedAt = 0;
    };

    /// Every row of kv by key.
    QMap<QString, Row> rows() const {
        // QMap sorts its keys, so tests can compare keys() with a list in alphabetical order,
        // "scope_member" before "scope_origin", whatever order SQLite gives the rows in.
        QMap<QString, Row> out;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT k, v, updated_at FROM kv", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The text pointers are valid only until the next step; fromUtf8 copies the bytes
            // before that.
            out.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                       {QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))),
                        sqlite3_column_int64(stmt, 2)});
        }
        sqlite3_finalize(stmt);
        return out;
    }

    QString scalar(const char *sql) const {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        QString value;
        // Only the first column of the first row is read, and SQLite turns a number into text, so
        // a user_version of 1 comes back as "1". No row, or a statement that did not compile,
        // gives a null string.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }

    /// Runs one statement, true when SQLite took it.
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Plants a value as it stands, past the cache's own encoding, so a test can store text that
    // the cache would not write. The time is 0, and a row already under that key is replaced.
    void write(const QString &key, const QByteArray &value) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv (k, v, updated_at) VALUES (?1, ?2, 0)", -1, &stmt,
                           nullptr);
        const QByteArray k = key.toUtf8();
        sqlite3_bind_text(stmt, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }

private:
    sqlite3 *m_db = nullptr;
};

class MessengerLocalCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        WpApiServiceTesting::setSettings(kOriginA);
        // The instance outlives a test, so a connection to an earlier test's folder must be
        // dropped before this one's folder is used.
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting(dir.path());
    }
    void TearDown() override {
        MessengerLocalCache::resetForTesting();
        MessengerLocalCache::setDirectoryForTesting({});
        WpApiServiceTesting::restoreSettings();
    }

    /// A new start of the application: the database is opened again, under the given origin.
    void restart(const QString &origin) {
        // The origin changes while the cache is closed, and the folder stays the same: the next
        // call opens the same file and finds there the origin recorded before.
        MessengerLocalCache::resetForTesting();
        WpApiServiceTesting::setSettings(origin);
    }

    QString dbPath() const { return dir.filePath(QStringLiteral("zvr_messenger_cache.db")); }

    QTemporaryDir dir;
};

TEST_F(MessengerLocalCacheTest, FirstStartCreatesTheTableAndRecordsTheOrigin) {
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());

    ASSERT_TRUE(QFile::exists(dbPath()));
    RawDb raw(dbPath());
    // The second name is the index SQLite makes by itself for a TEXT primary key; any further
    // table or index would change this list.
    EXPECT_EQ(raw.scalar("SELECT group_concat(name) FROM sqlite_master"), "kv,sqlite_autoindex_kv_1");
    // SQLite keeps the statement's text as it was written, and simplified() folds its line breaks
    // and indents into single spaces.
    EXPECT_EQ(
        raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'kv'").simplified(),
        "CREATE TABLE kv ( k TEXT PRIMARY KEY NOT NULL, v TEXT NOT NULL, updated_at INTEGER NOT NULL )");
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), "1");
    const auto rows = raw.rows();
    ASSERT_EQ(rows.keys(), QStringList{"scope_origin"});
    EXPECT_EQ(rows.value("scope_origin").value, kOriginA);
}

TEST_F(MessengerLocalCacheTest, AnotherOriginEmptiesTheCacheBeforeTheFirstRead) {
    runSync(cache().putServers({server(1, "Rétro")}));
    runSync(cache().putServerDetail(1, detail("owner")));
    runSync(cache().putChannelMessages(4, ChannelMessagePage{}));

    // Same origin: everything is still there after a restart.
    restart(kOriginA);
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);

    restart(kOriginB);
    // The first call after the restart is a read: it must already see the emptied table.
    EXPECT_FALSE(runSync(cache().getServerDetail(1)).has_value());
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
    EXPECT_FALSE(runSync(cache().getChannelMessages(4)).has_value());
    // The temporary RawDb closes at the end of this statement, so no second connection stays open
    // during later cache calls.
    const auto rows = RawDb(dbPath()).rows();
    ASSERT_EQ(rows.keys(), QStringList{"scope_origin"});
    EXPECT_EQ(rows.value("scope_origin").value, kOriginB);
}

TEST_F(MessengerLocalCacheTest, AnotherMemberOrASignOutDropsEveryEntry) {
    runSync(cache().setSignedInMember(5));
    runSync(cache().putServers({server(1, "Rétro")}));
    runSync(cache().putChannelMessages(4, ChannelMessagePage{{ChannelMessage{}}, {}, true}));

    // The same member again, also after a restart, keeps the entries.
    runSync(cache().setSignedInMember(5));
    restart(kOriginA);
    runSync(cache().setSignedInMember(5));
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);

    // Going from member 5 to 6 drops the entries and records the new member, while the origin row
    // stays because the site has not changed.
    runSync(cache().setSignedInMember(6));
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
    EXPECT_FALSE(runSync(cache().getChannelMessages(4)).has_value());
    auto rows = RawDb(dbPath()).rows();
    EXPECT_EQ(rows.keys(), (QStringList{"scope_member", "scope_origin"}));
    EXPECT_EQ(rows.value("scope_member").value, "6");
    EXPECT_EQ(rows.value("scope_origin").value, kOriginA);

    runSync(cache().putServers({server(2, "Speedrun")}));
    // Signing out removes the member row along with the entries, which is what leaves nobody
    // recorded for the late write below.
    runSync(cache().clearForSignOut());
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
    EXPECT_EQ(RawDb(dbPath()).rows().keys(), QStringList{"scope_origin"});

    // Entries written while nobody is recorded (a late write after sign-out) are nobody's: the next
    // sign-in drops them, whoever it is.
    runSync(cache().putServers({server(3, "Orphelin")}));
    // Member 6 was also the last one signed in, yet the entry goes: what counts is the member
    // recorded when it was written, not who comes back.
    runSync(cache().setSignedInMember(6));
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
}

TEST_F(MessengerLocalCacheTest, SecondWriteOfAKeyReplacesValueAndTime) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    runSync(cache().putServerDetail(12, detail("member")));
    const qint64 first = RawDb(dbPath()).rows().value("server_12").updatedAt;
    // Times are in milliseconds and the check below wants a strictly later one, so the clock has
    // to move between the two writes.
    QThread::msleep(5);
    runSync(cache().putServerDetail(12, detail("admin")));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const auto rows = RawDb(dbPath()).rows();
    EXPECT_EQ(rows.size(), 2); // scope_origin and server_12
    const RawDb::Row row = rows.value("server_12");
    // A detail without a server leaves that key out altogether, while an empty channel list is
    // still written as [].
    EXPECT_EQ(row.value, R"({"channels":[],"role":"admin"})");
    EXPECT_GE(first, before);
    EXPECT_GT(row.updatedAt, first);
    EXPECT_LE(row.updatedAt, after);
    EXPECT_EQ(runSync(cache().getServerDetail(12)), detail("admin"));
}

TEST_F(MessengerLocalCacheTest, ChannelMessagesKeepTheirThreeMembersInTheSitesKeys) {
    const ChannelMessage message = ChannelMessage::fromJson(QJsonObject{
        {"id", 1}, {"content", "Salut à tous !"}, {"reactions", QJsonArray{QJsonObject{{"emoji", "👍"}}}}});
    // Channel 7 has a known pin right and a pinned message; channel 8 has neither, to show that an
    // unknown right survives storage as unknown.
    runSync(cache().putChannelMessages(7, ChannelMessagePage{{message}, {message}, true}));
    runSync(cache().putChannelMessages(8, ChannelMessagePage{{message}, {}, std::nullopt}));

    const auto rows = RawDb(dbPath()).rows();
    // The stored text is compared byte for byte. Inside a message the keys are in alphabetical
    // order and unset fields are written with their defaults, such as "user_id":0, whereas the
    // three outer keys keep the order messages, pinned_messages, can_pin.
    const QByteArray row = R"({"audio_url":"","avatar_url":"","content":"Salut à tous !","created_at":"",)"
                           R"("gif_url":"","id":1,"image_url":"","pinned":false,)"
                           R"("reactions":[{"count":0,"emoji":"👍","key":"","me":false}],"user_id":0,)"
                           R"("username":"","video_file_url":"","video_url":""})";
    EXPECT_EQ(
        rows.value("messages_7").value.toStdString(),
        (R"({"messages":[)" + row + R"(],"pinned_messages":[)" + row + R"(],"can_pin":true})").toStdString());
    EXPECT_EQ(rows.value("messages_8").value.toStdString(),
              (R"({"messages":[)" + row + R"(],"pinned_messages":[],"can_pin":null})").toStdString());
    const std::optional<ChannelMessagePage> read = runSync(cache().getChannelMessages(8));
    ASSERT_TRUE(read);
    // null must not come back as false: that would turn "not known" into "may not pin".
    EXPECT_FALSE(read->canPin.has_value());
    EXPECT_EQ(read->messages, QList<ChannelMessage>{message});
    EXPECT_EQ(runSync(cache().getChannelMessages(7)), (ChannelMessagePage{{message}, {message}, true}));
}

// A long channel costs the caller (the window's thread) next to nothing: its JSON is written out
// and read back on the database thread.
TEST_F(MessengerLocalCacheTest, ALongChannelIsEncodedAndDecodedOffTheCallersThread) {
    QJsonArray messages;
    for (int id = 1; id <= 10000; ++id)
        messages.append(QJsonObject{{"id", id},
                                    {"display_name", QStringLiteral("Membre %1").arg(id % 17)},
                                    {"content", QStringLiteral("Message n°%1, à tout à l’heure !").arg(id)},
                                    {"reactions", QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 3}}}}});
    const ChannelMessagePage channel = ChannelMessagePage::fromJson(
        QJsonObject{{"messages", messages}, {"pinned_messages", QJsonArray{}}, {"can_pin", true}});
    // Opening the database first keeps its cost out of the measurement.
    runSync(cache().ensureReady());
    // The floor: writing the records out and reading them back, here.
    const double floor =
        cheapestCpuMs([&] { ChannelMessagePage::fromJson(Json::decode(channel.toJsonText()).toObject()); });
    std::optional<ChannelMessagePage> read;
    const double used = cheapestCpuMs([&] {
        runSync(cache().putChannelMessages(9, channel));
        read = runSync(cache().getChannelMessages(9));
    });
    ASSERT_TRUE(read);
    // The comparison stands outside the measured part, and proves that the cheap calls really
    // carried all 10000 messages there and back.
    EXPECT_EQ(*read, channel);
    // With a floor of 80 ms, for example, writing and reading through the cache may cost less than
    // 20 ms here; doing either half of the JSON work on this thread would be expected to go over.
    EXPECT_LT(used, floor / 4) << "encoding and decoding here take " << floor << " ms";
}

TEST_F(MessengerLocalCacheTest, WrongShapesReadAsEmptyOrNone) {
    runSync(cache().ensureReady());
    struct Case {
        const char *stored;
        int servers;      // objects that getServers gives
        bool objectFound; // whether server_5 and messages_5 read as a map
    };
    // The second case has six elements of which only ids 1 and 2 are objects, so getServers gives
    // 2 and skips the rest, but an array is no map and the other two getters find nothing. The
    // first case is the reverse: no list, so 0 servers, yet a map, so a detail and a page are
    // found although it has none of their keys. Text cut short or empty counts as nothing stored,
    // not as a failure.
    const QList<Case> cases = {
        {R"({"id":1})", 0, true}, {R"([1,{"id":1},"x",null,[2],{"id":2}])", 2, false},
        {R"([])", 0, false},      {R"("texte")", 0, false},
        {R"(42)", 0, false},      {R"(null)", 0, false},
        {R"({"id":)", 0, false},  {"", 0, false},
    };
    RawDb raw(dbPath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The same text goes under all three keys, so each getter meets each shape. The writes
        // commit at once and leave no lock that would hold up the reads below.
        for (const QString key : {"servers", "server_5", "messages_5"})
            raw.write(key, c.stored);
        EXPECT_EQ(runSync(cache().getServers()).size(), c.servers);
        EXPECT_EQ(runSync(cache().getServerDetail(5)).has_value(), c.objectFound);
        EXPECT_EQ(runSync(cache().getChannelMessages(5)).has_value(), c.objectFound);
    }
}

TEST_F(MessengerLocalCacheTest, ServerAndChannelOfTheSameIdDoNotCollide) {
    runSync(cache().putServerDetail(5, detail("owner")));
    runSync(cache().putChannelMessages(5, ChannelMessagePage{}));
    EXPECT_EQ(runSync(cache().getServerDetail(5)), detail("owner"));
    // A stored empty page is still a page: value() would throw if it read as none, which is what
    // an id never written gives below.
    EXPECT_EQ(runSync(cache().getChannelMessages(5)).value(), ChannelMessagePage{});
    const auto rows = RawDb(dbPath()).rows();
    EXPECT_TRUE(rows.contains("server_5"));
    EXPECT_TRUE(rows.contains("messages_5"));
    EXPECT_FALSE(runSync(cache().getServerDetail(7)).has_value());
}

TEST_F(MessengerLocalCacheTest, KeysAndValuesAreBoundNotSpliced) {
    // Spliced into SQL, the apostrophe would end the string literal early and the rest could run
    // as statements; bound, the name is plain data and comes back unchanged.
    const QString name = QStringLiteral("l'équipe\"); DROP TABLE kv; --");
    runSync(cache().putServers({server(1, name)}));
    EXPECT_EQ(runSync(cache().getServers()).value(0).name, name);
}

TEST_F(MessengerLocalCacheTest, UnusableDirectoryFailsEveryCallAndALaterCallOpensAgain) {
    // A folder whose parent is a file can be made by nobody, root included.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MessengerLocalCache::setDirectoryForTesting(blocker + QStringLiteral("/app"));

    // Only AppError is caught, so an exception of another type leaves the lambda and fails the
    // test too.
    const auto expectDbFailure = [](auto &&call) {
        try {
            call();
            ADD_FAILURE() << "expected a database failure";
        } catch (const AppError &error) {
            EXPECT_TRUE(error.message().startsWith("Erreur SQLite ")) << error.message().toStdString();
        }
    };
    expectDbFailure([] { runSync(cache().ensureReady()); });
    expectDbFailure([] { runSync(cache().getServers()); });
    expectDbFailure([] { runSync(cache().putServers({server(1, "Rétro")})); });
    expectDbFailure([] { runSync(cache().getChannelMessages(3)); });

    // Callers that arrive during one failing opening all get its failure.
    const auto together = []() -> QCoro::Task<int> {
        // A QCoro task starts running when it is called, so all three calls are made before the
        // first co_await and share one opening.
        auto a = cache().getServers();
        auto b = cache().putServerDetail(1, {});
        auto c = cache().getServerDetail(1);
        int failures = 0;
        // Each await has its own try: in a single one, the first failure would skip the other two
        // and the count would stop at 1.
        try {
            co_await std::move(a);
        } catch (const AppError &) {
            ++failures;
        }
        try {
            co_await std::move(b);
        } catch (const AppError &) {
            ++failures;
        }
        try {
            co_await std::move(c);
        } catch (const AppError &) {
            ++failures;
        }
        co_return failures;
    };
    EXPECT_EQ(runSync(together()), 3);

    // With the blocking file gone the folder can be made. The cache is not reset here, so this
    // also proves that a failed opening is not remembered.
    ASSERT_TRUE(QFile::remove(blocker));
    runSync(cache().putServers({server(1, "Rétro")}));
    EXPECT_EQ(runSync(cache().getServers()).size(), 1);
    EXPECT_TRUE(QFile::exists(blocker + QStringLiteral("/app/zvr_messenger_cache.db")));
}

TEST_F(MessengerLocalCacheTest, CallsRunInSubmissionOrderAndAnswerOnTheCallersThread) {
    // The first calls arrive while the database is still opening, the later ones once it is open.
    const auto scenario = []() -> QCoro::Task<QStringList> {
        std::vector<QCoro::Task<>> puts;
        std::vector<QCoro::Task<QList<MessengerServer>>> gets;
        // Reads and writes are submitted in turn without waiting, so read n has to see write n and
        // nothing later: if read 3 ran after write 4, it would give v4 instead of v3.
        for (int round = 0; round < 40; ++round) {
            puts.push_back(cache().putServers({server(round, QStringLiteral("v%1").arg(round))}));
            gets.push_back(cache().getServers());
        }
        QStringList seen;
        bool onCallerThread = true;
        for (int round = 0; round < 40; ++round) {
            co_await std::move(puts[round]);
            const QList<MessengerServer> servers = co_await std::move(gets[round]);
            // The check comes right after the awaits, since it is the thread on which the
            // coroutine resumes that matters; one wrong round is enough to keep the flag false.
            onCallerThread =
                onCallerThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            seen.append(servers.value(0).name.value_or(QString()));
        }
        // Writes that nobody awaits are still seen by the next read.
        auto unawaited = cache().putServerDetail(9, detail("admin"));
        const std::optional<MessengerServerDetail> stored = co_await cache().getServerDetail(9);
        seen.append(stored ? stored->role : QStringLiteral("none"));
        // The extra entry makes the list differ from the expected one, so a wrong thread shows up
        // in the same comparison as a wrong order.
        if (!onCallerThread)
            seen.append(QStringLiteral("wrong thread"));
        co_return seen;
    };
    QStringList expected;
    for (int round = 0; round < 40; ++round)
        expected.append(QStringLiteral("v%1").arg(round));
    expected.append(QStringLiteral("admin"));

    // The first pass leaves v39 in the table, so in the second a read that overtook its write
    // would show v39 where v0 belongs.
    EXPECT_EQ(runSync(scenario()), expected);
    // Once open, a second burst keeps its order too.
    EXPECT_EQ(runSync(scenario()), expected);
}

TEST_F(MessengerLocalCacheTest, AStopDuringAnOpeningFailsItsCallersAndTheNextCallOpensAgain) {
    // As when the cache is stopped (at exit, between tests) with a read still waiting for the file.
    bool failed = false;
    const auto waiting = [&failed]() -> QCoro::Task<> {
        try {
            co_await cache().getServers();
        } catch (const AppError &) {
            failed = true;
        }
    };
    // The number of event-loop turns before the stop goes from 0 to 5, so that the stop can fall
    // at different moments of the opening.
    for (int spins = 0; spins < 6; ++spins) {
        failed = false;
        // The coroutine is already under way when it returns, and the variable keeps it alive
        // across the stop. It catches the failure itself, so nothing has to await it.
        auto pending = waiting();
        for (int turn = 0; turn < spins; ++turn)
            QCoreApplication::processEvents();
        MessengerLocalCache::resetForTesting();
        // The pause leaves time for a late answer from the stopped opening to arrive before the
        // cache is used again.
        spinFor(50);
        runSync(cache().putServers({server(spins, "Rétro")}));
        // The id differs in each round: round 3 must read 3, and the row left by round 2 would not
        // do.
        EXPECT_EQ(runSync(cache().getServers()).value(0).id, spins);
        MessengerLocalCache::resetForTesting();
        spinFor(20);
    }
}

} // namespace

namespace {

/// What lies beside the cache file after it was set aside: the names that start with its own.
QStringList setAside(const QDir &dir) {
    // Folders are listed as well, because one of the cases below puts a folder where the cache
    // file belongs, and that is set aside too.
    return dir.entryList(QStringList{QStringLiteral("zvr_messenger_cache.db.illisible-*")},
                         QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// The file closes when the function returns, so the bytes are written out before the cache opens
// it. A failed ASSERT leaves only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST_F(MessengerLocalCacheTest, AnUnreadableOrForeignFileIsSetAsideAndANewCacheMade) {
    // A cache of several pages, to be cut short.
    QByteArray whole;
    {
        // This name and the 40 roles below add up to 20000 + 40 × 2000 = 100000 characters, enough
        // for the file to pass the 64 KiB checked further down.
        runSync(cache().putServers({server(1, QString(20000, QLatin1Char('x')))}));
        for (int i = 0; i < 40; ++i)
            runSync(cache().putServerDetail(i, detail(QString(2000, QLatin1Char('y')))));
        MessengerLocalCache::resetForTesting();
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
        ASSERT_GT(whole.size(), 64 * 1024);
        file.close();
        QFile::remove(dbPath());
    }
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
    };
    // A database of another shape, made by `sql`.
    const auto database = [](const char *sql) {
        // Only the pointer is captured, which holds because the callers pass string literals.
        return [sql](const QString &path) {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
        };
    };
    // The cases fail in different ways: no SQLite header at all, a good header with half the pages
    // gone, a sound database with a foreign table, the right version number over a kv with other
    // columns, and a folder with something in it. So neither the header nor user_version alone is
    // enough for a file to be accepted.
    const QList<Case> cases = {
        {"not a database", [](const QString &path) { writeFile(path, QByteArray(4096, 'z')); }},
        {"cut short", [&](const QString &path) { writeFile(path, whole.left(whole.size() / 2)); }},
        {"another program's", database("CREATE TABLE notes (t TEXT)")},
        {"a version without kv", database("CREATE TABLE kv (a TEXT); PRAGMA user_version = 1")},
        {"a folder",
         [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/dedans"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        MessengerLocalCache::setDirectoryForTesting(folder.path());
        // The restart closes the file of the case before; the next one must be in place before
        // getServers, the call that opens it.
        restart(kOriginA);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("zvr_messenger_cache.db"));
        c.make(path);
        EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
        runSync(cache().putServers({server(2, "Rétro")}));
        EXPECT_EQ(runSync(cache().getServers()).size(), 1);
        // One name for three calls: the bad file was moved at the opening, and the later calls
        // used the new file without setting anything aside again.
        EXPECT_EQ(setAside(QDir(folder.path())).size(), 1);
        EXPECT_TRUE(QFileInfo(path).isFile());
        RawDb raw(path);
        EXPECT_EQ(raw.rows().value(QStringLiteral("scope_origin")).value, kOriginA);
    }
}

TEST_F(MessengerLocalCacheTest, ASecondUnreadableFileInOneRunIsReportedNotSetAside) {
    // A run may set aside only one file, and earlier tests in this process may have used that up.
    MessengerCacheFile::allowSettingAsideAgain();
    sqlite3 *db = nullptr;
    writeFile(dbPath(), QByteArray(4096, 'z'));
    MessengerCacheFile::openDatabase(db, dbPath());
    ASSERT_TRUE(db);
    // Clears the path of the new database, so that the second bad file is the only thing there.
    MessengerCacheFile::removeDatabase(db, dbPath());
    writeFile(dbPath(), QByteArray(4096, 'z'));
    try {
        MessengerCacheFile::openDatabase(db, dbPath());
        ADD_FAILURE() << "a second unreadable file opened";
    } catch (const AppError &error) {
        EXPECT_TRUE(error.message().startsWith("Cache local illisible (")) << error.message().toStdString();
    }
    // A failed opening leaves the handle null, so the caller has nothing to close.
    EXPECT_FALSE(db);
    EXPECT_EQ(setAside(QDir(dir.path())).size(), 1);
    // The second file stays where it was, at its full size: it is neither moved, replaced nor
    // emptied.
    EXPECT_EQ(QFileInfo(dbPath()).size(), 4096);
}

TEST_F(MessengerLocalCacheTest, SignOutWaitsForAnotherClientsLockAndDeletesAFileKeptLocked) {
    runSync(cache().setSignedInMember(4));
    runSync(cache().putServers({server(1, "Message privé")}));

    // A lock released soon: the clear waits for it and the file stays, empty.
    {
        RawDb holder(dbPath());
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        // The timer runs on this thread's event loop, so the lock is released only if the clear
        // waits without blocking that loop. The 300 ms must stay shorter than the time the cache
        // is ready to wait, and holder outlives the call, so the reference is still good when the
        // timer fires.
        QTimer::singleShot(300, [&] { holder.exec("ROLLBACK"); });
        runSync(cache().clearForSignOut());
    }
    ASSERT_TRUE(QFile::exists(dbPath()));
    EXPECT_EQ(RawDb(dbPath()).rows().keys(), QStringList{QStringLiteral("scope_origin")});

    // A lock kept throughout: the file goes, and the next use makes a new one.
    runSync(cache().setSignedInMember(4));
    runSync(cache().putServers({server(1, "Message privé")}));
    {
        RawDb holder(dbPath());
        ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
        // Nothing releases this lock during the call, so the rows cannot be deleted through
        // SQLite; the entries go with the file instead, and the call still ends without an error.
        runSync(cache().clearForSignOut());
        // Checked while holder still has its lock, which shows that the file went without waiting
        // for the other client to finish.
        EXPECT_FALSE(QFile::exists(dbPath()));
    }
    // This read opens the cache again: the private message is gone, and a new file stands at the
    // same path.
    EXPECT_TRUE(runSync(cache().getServers()).isEmpty());
    EXPECT_TRUE(QFile::exists(dbPath()));
}
