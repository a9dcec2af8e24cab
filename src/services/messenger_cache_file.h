#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>

/// The messenger cache's database file, on the database thread only. Failures throw AppError.
namespace MessengerCacheFile {

/// How often a member's scope is tried before the file is deleted instead.
constexpr int kScopeAttempts = 3;

[[noreturn]] void throwSqlite(sqlite3 *db, int rc);
/// Opens (or creates) the file at `path` unless `db` is open. A file that is no cache of this client
/// (damaged, cut short, another program's, a folder) is moved aside beside it and a new one is made,
/// once a run; a second one fails. Statements wait a while for another client's lock.
void openDatabase(sqlite3 *&db, const QString &path);
/// Closes the handle and deletes the file and its journals; false when one of them stays.
bool removeDatabase(sqlite3 *&db, const QString &path);
/// The `v` of a key: nothing without a row, an empty text for NULL.
std::optional<QByteArray> readValue(sqlite3 *db, const QString &key);
void writeValue(sqlite3 *db, const QString &key, const QByteArray &value);
/// Empties the table when it was filled for another origin, and records the current one.
void checkOrigin(sqlite3 *db, const QString &origin);
/// Drops every entry (the origin row aside) unless they were stored for this member, then records
/// the member. Entries of an unknown member count as another member's.
void checkMember(sqlite3 *db, qint64 userId);
/// Whether the entries are this member's (a user id below 1: nobody's, no member recorded).
bool isScopedTo(sqlite3 *db, qint64 userId);
/// Tests: a new run, in which an unreadable file may be set aside again.
void allowSettingAsideAgain();

} // namespace MessengerCacheFile
