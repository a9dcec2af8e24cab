#pragma once

#include "models/channel_message.h"
#include "models/messenger_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CacheWorker;
class CacheOpeningGate;

/// The process-wide key-value cache of messenger data: the member's server list, the detail of each
/// opened server and the recent messages of each opened text channel, kept in one SQLite database
/// (`zvr_messenger_cache.db`, table `kv`) in the per-user application-support directory.
///
/// A file that is no cache of this client (damaged, cut, another program's, a folder) is moved
/// aside once a run and a new one is made; statements wait a while for another client's lock.
///
/// Every statement runs on one background thread, in the order the calls were made; JSON is encoded
/// and decoded there too, and every result comes back to the calling thread. The entries belong to one
/// site origin and one signed-in member: another origin empties the table when the database opens,
/// another member (or a sign-out) empties it when the sign-in code reports it.
class MessengerLocalCache {
public:
    /// The one cache, made on first use.
    static MessengerLocalCache &instance();

    /// Checks that the SQLite library works (opens and closes an in-memory database) and starts the
    /// database thread. Throws AppError when SQLite cannot be used.
    static QCoro::Task<> initPlatform();

    /// Opens the database and checks its scope unless that is done. Callers that arrive while an
    /// opening runs wait for the same one; after a failed opening the next call tries again.
    QCoro::Task<> ensureReady();

    /// The cached server list, read from the `servers` array's objects; an absent or unreadable
    /// entry gives an empty list.
    QCoro::Task<QList<MessengerServer>> getServers();
    /// Stores the server list (an array of the rows' `toJson`).
    QCoro::Task<> putServers(QList<MessengerServer> servers);

    /// The cached detail of one server, or nothing when absent or not an object.
    QCoro::Task<std::optional<MessengerServerDetail>> getServerDetail(qint64 serverId);
    /// Stores a server's detail (an object of `server`, `channels` and `role`).
    QCoro::Task<> putServerDetail(qint64 serverId, MessengerServerDetail detail);

    /// The cached messages of one text channel, or nothing when absent or not an object.
    QCoro::Task<std::optional<ChannelMessagePage>> getChannelMessages(qint64 channelId);
    /// Stores a channel's messages as {messages, pinned_messages, can_pin} (can_pin null when the
    /// site said nothing).
    QCoro::Task<> putChannelMessages(qint64 channelId, ChannelMessagePage page);

    /// Tells the cache which member is signed in (a user id below 1 means nobody). When it is not the
    /// member the entries were stored for, every entry is dropped before the new member is recorded.
    /// A file on which that keeps failing (another client holding it) is deleted instead; throws when
    /// even that fails, and nothing is read until the member's scope has been checked.
    QCoro::Task<> setSignedInMember(qint64 userId);
    /// Drops every entry and forgets the member, at sign-out; deletes the file when that fails, also
    /// when it cannot be opened. Throws when the entries may still be on disk.
    QCoro::Task<> clearForSignOut();

    /// Tests: the folder that stands in for the application-support directory (empty: the platform's).
    static void setDirectoryForTesting(const QString &directory);
    /// Tests and benchmarks: closes the database and forgets the opening, as after a restart.
    static void resetForTesting();

    MessengerLocalCache(const MessengerLocalCache &) = delete;
    MessengerLocalCache &operator=(const MessengerLocalCache &) = delete;
    ~MessengerLocalCache();

private:
    MessengerLocalCache();

    /// The file the database lives in; throws when the directory cannot be found.
    static QString databasePath();
    /// One opening attempt: engine, file, table, scope.
    QCoro::Task<> open();
    /// Runs one opening and releases everyone waiting at its gate with its outcome.
    QCoro::Task<> openFor(std::shared_ptr<CacheOpeningGate> gate);
    QCoro::Task<> ensureScope();
    QCoro::Task<> put(QString key, QJsonValue value);
    /// Stores the text `encode` makes, made on the database thread.
    QCoro::Task<> putEncoded(QString key, std::function<QByteArray()> encode);
    QCoro::Task<std::optional<QJsonValue>> get(QString key);
    /// Reads a key and hands its decoded value (none when absent or unreadable) to `read` on the
    /// database thread, so that the records are made off the caller's thread too.
    template <typename R>
    QCoro::Task<R> getRead(QString key, std::function<R(std::optional<QJsonValue>)> read);
    QCoro::Task<std::optional<QJsonObject>> getObject(QString key);

    void startWorker();
    void stopWorker();
    /// Throws when the database thread has been stopped (as it is at exit) since `run` began.
    void expectWorkerRun(quint64 run) const;
    /// The database thread; throws when it has been stopped.
    CacheWorker &worker();

    QObject m_replyContext; ///< on the thread that made the cache; database replies come back to it
    std::unique_ptr<CacheWorker> m_worker;
    bool m_dbOpen = false;          ///< the worker holds an open handle
    bool m_ready = false;           ///< open and scoped
    std::optional<qint64> m_member; ///< the member last reported, checked by every opening
    quint64 m_workerRun = 0;        ///< counts stops, so an opening begun on a stopped thread ends there
};
