// The messenger cache's file: opening and checking it, setting a damaged one aside, reading and
// writing rows, the origin's and the member's scope. Everything here runs on the database thread.

#include "services/messenger_cache_file.h"

#include "utils/app_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>

namespace MessengerCacheFile {

namespace {

const QString kScopeOriginKey = QStringLiteral("scope_origin");
// The member the entries were stored for, beside the origin; plain decimal text like the origin.
const QString kScopeMemberKey = QStringLiteral("scope_member");
constexpr int kSchemaVersion = 1;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throwSqlite(db, rc);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, const QByteArray &utf8) {
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, qint64 number) {
        check(sqlite3_bind_int64(m_stmt, index, number));
        return *this;
    }
    /// Steps once; true when a row is there to read.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throwSqlite(m_db, rc);
    }
    /// The column as UTF-8 text; nothing for SQL NULL.
    std::optional<QByteArray> text(int column) const {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        if (!data)
            return std::nullopt;
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            throwSqlite(m_db, rc);
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

void execute(sqlite3 *db, const char *sql) {
    Statement statement(db, sql);
    while (statement.step()) {
    }
}

/// Runs `work` inside one transaction: all of it or none of it reaches the file.
template <typename Fn> void inTransaction(sqlite3 *db, Fn &&work) {
    execute(db, "BEGIN IMMEDIATE");
    try {
        work();
        execute(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

/// A file that SQLite reads as no database of ours: not a database, damaged, of another program or
/// a folder. Such a file is set aside, where a busy, full or read-only one is not.
struct UnusableFile {
    QString reason;
};

bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT || rc == SQLITE_SCHEMA;
}

/// Checks that an open file is a whole cache of this client, or a new empty file.
void checkFile(sqlite3 *db) {
    const auto damaged = [db](int rc) {
        if (isDamage(rc))
            throw UnusableFile{QString::fromUtf8(sqlite3_errmsg(db))};
        throwSqlite(db, rc);
    };
    sqlite3_stmt *raw = nullptr;
    // quick_check reads every page, so a damaged or cut file shows here and not at some later read.
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    if (rc != SQLITE_OK)
        damaged(rc);
    rc = sqlite3_step(raw);
    const QByteArray verdict = rc == SQLITE_ROW
                                   ? QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)))
                                   : QByteArray();
    sqlite3_finalize(raw);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        damaged(rc);
    if (verdict != "ok")
        throw UnusableFile{QString::fromUtf8(verdict)};

    Statement version(db, "PRAGMA user_version");
    const qint64 current = version.step() ? version.integer(0) : 0;
    if (current == 0) {
        Statement tables(db, "SELECT count(*) FROM sqlite_master");
        if (tables.step() && tables.integer(0) != 0)
            throw UnusableFile{QStringLiteral("tables d’un autre programme")};
        return;
    }
    if (current != kSchemaVersion)
        throw UnusableFile{QStringLiteral("version %1").arg(current)};
    if (sqlite3_prepare_v2(db, "SELECT k, v, updated_at FROM kv LIMIT 0", -1, &raw, nullptr) != SQLITE_OK)
        throw UnusableFile{QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_finalize(raw);
}

/// The database file and the journals SQLite keeps beside it.
QStringList databaseFiles(const QString &path) {
    return {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
            path + QStringLiteral("-shm")};
}

/// Moves the file (or folder) and its journals aside, under a name that tells when and why.
void setAside(const QString &path) {
    const QString suffix = QStringLiteral(".illisible-%1").arg(nowMs());
    for (const QString &file : databaseFiles(path)) {
        if (QFileInfo::exists(file) && !QDir().rename(file, file + suffix))
            throw AppError(
                QStringLiteral("Cache local illisible, impossible de le mettre de côté : %1").arg(file));
    }
}

/// Whether this run has set a file aside already: a second unreadable file is reported, not moved.
std::atomic<bool> settingAsideDone{false};

/// How long a statement waits for another client's lock on the file before it fails.
constexpr int kBusyTimeoutMs = 1000;

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

/// The cache holds the member's messages and servers: nobody else on the machine may read it,
/// whatever the umask. A new file is made owner-only before SQLite opens it, since SQLite gives its
/// journal and WAL files the database file's mode. A file that cannot be made is left to SQLite,
/// whose own error then tells why.
void createPrivateFile(const QString &path) {
    if (QFileInfo::exists(path))
        return;
    QFile created(path);
    if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        created.close();
}

/// Narrows the files an earlier version left readable by others.
void narrowFiles(const QString &path) {
    for (const QString &file : databaseFiles(path)) {
        if (QFileInfo::exists(file) && !QFile::setPermissions(file, kOwnerOnlyFile))
            throw AppError(QStringLiteral("Impossible de protéger le cache local : %1").arg(file));
    }
}

sqlite3 *openChecked(const QString &path) {
    if (QFileInfo(path).isDir())
        throw UnusableFile{QStringLiteral("un dossier à sa place")};
    createPrivateFile(path);
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK)
            throwSqlite(handle, rc);
        narrowFiles(path);
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        checkFile(handle);
        Statement version(handle, "PRAGMA user_version");
        const qint64 current = version.step() ? version.integer(0) : 0;
        if (current == 0) {
            inTransaction(handle, [&] {
                execute(handle, "CREATE TABLE kv ( k TEXT PRIMARY KEY NOT NULL, v TEXT NOT NULL, "
                                "updated_at INTEGER NOT NULL )");
                execute(handle, "PRAGMA user_version = 1");
            });
        }
        static_assert(kSchemaVersion == 1, "a new version needs an upgrade step");
    } catch (...) {
        sqlite3_close(handle);
        throw;
    }
    return handle;
}

} // namespace

[[noreturn]] void throwSqlite(sqlite3 *db, int rc) {
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw AppError(QStringLiteral("Erreur SQLite %1 : %2").arg(rc).arg(QString::fromUtf8(text)));
}

std::optional<QByteArray> readValue(sqlite3 *db, const QString &key) {
    Statement select(db, "SELECT v FROM kv WHERE k = ?1 LIMIT 1");
    select.bind(1, key);
    if (!select.step())
        return std::nullopt;
    return select.text(0).value_or(QByteArray());
}

void writeValue(sqlite3 *db, const QString &key, const QByteArray &value) {
    Statement insert(db, "INSERT OR REPLACE INTO kv (k, v, updated_at) VALUES (?1, ?2, ?3)");
    insert.bind(1, key).bind(2, value).bind(3, nowMs());
    insert.step();
}

void openDatabase(sqlite3 *&db, const QString &path) {
    if (db)
        return;
    // SQLite creates the file but not the folders above it. The cache's own folder is the
    // owner's alone, like its files.
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    if (QFileInfo(folder).isDir())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    try {
        db = openChecked(path);
    } catch (const UnusableFile &unusable) {
        // Only a cache is lost: the screens fill it again from the site. Once a run, so that a file
        // that keeps coming back damaged is reported rather than piling up copies.
        if (settingAsideDone.exchange(true))
            throw AppError(QStringLiteral("Cache local illisible (%1).").arg(unusable.reason));
        setAside(path);
        try {
            db = openChecked(path);
        } catch (const UnusableFile &again) {
            throw AppError(QStringLiteral("Cache local illisible (%1).").arg(again.reason));
        }
    }
}

bool removeDatabase(sqlite3 *&db, const QString &path) {
    if (db)
        sqlite3_close(db);
    db = nullptr;
    bool removed = true;
    for (const QString &file : databaseFiles(path)) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            removed = false;
    }
    return removed;
}

void checkOrigin(sqlite3 *db, const QString &origin) {
    const QByteArray recorded = readValue(db, kScopeOriginKey).value_or(QByteArray());
    if (QString::fromUtf8(recorded) == origin)
        return;
    inTransaction(db, [&] {
        execute(db, "DELETE FROM kv");
        writeValue(db, kScopeOriginKey, origin.toUtf8());
    });
}

void checkMember(sqlite3 *db, qint64 userId) {
    const QByteArray wanted = userId >= 1 ? QByteArray::number(userId) : QByteArray();
    const std::optional<QByteArray> recorded = readValue(db, kScopeMemberKey);
    if (!wanted.isEmpty() && recorded == wanted)
        return;
    inTransaction(db, [&] {
        Statement drop(db, "DELETE FROM kv WHERE k <> ?1");
        drop.bind(1, kScopeOriginKey);
        drop.step();
        if (!wanted.isEmpty())
            writeValue(db, kScopeMemberKey, wanted);
    });
}

bool isScopedTo(sqlite3 *db, qint64 userId) {
    const std::optional<QByteArray> recorded = readValue(db, kScopeMemberKey);
    if (userId < 1)
        return !recorded || recorded->isEmpty();
    return recorded == QByteArray::number(userId);
}

void allowSettingAsideAgain() {
    settingAsideDone = false;
}

} // namespace MessengerCacheFile
