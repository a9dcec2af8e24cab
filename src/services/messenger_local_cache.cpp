#include "services/messenger_local_cache.h"

#include "services/messenger_cache_file.h"
#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QStandardPaths>
#include <QThread>
#include <coroutine>
#include <exception>
#include <functional>
#include <sqlite3.h>
#include <utility>
#include <vector>

using namespace MessengerCacheFile;

namespace {

const QString kFileName = QStringLiteral("zvr_messenger_cache.db");
const QString kServersKey = QStringLiteral("servers");

QString serverKey(qint64 serverId) {
    return QStringLiteral("server_") + QString::number(serverId);
}
QString messagesKey(qint64 channelId) {
    return QStringLiteral("messages_") + QString::number(channelId);
}

} // namespace

// ---- the database thread ----------------------------------------------------------------------------

/// One thread that owns the database handle and runs jobs one after another in submission order.
/// Replies are posted back to the thread that made the cache, where the waiting coroutine resumes.
class CacheWorker {
public:
    explicit CacheWorker(QObject *replyContext) : m_replyContext(replyContext) {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("zvr-messenger-cache"));
        m_thread.start();
    }

    ~CacheWorker() {
        // Jobs run in order, so this one runs after everything already submitted.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                if (m_db)
                    sqlite3_close(m_db);
                m_db = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

    template <typename R> QCoro::Task<R> run(std::function<R(sqlite3 *&)> job) {
        struct Outcome {
            std::optional<R> value;
            std::exception_ptr error;
        };
        auto outcome = std::make_shared<Outcome>();
        // A named awaiter: GCC 12 mishandles aggregate temporaries inside co_await expressions.
        Submit submit{this, [job = std::move(job), outcome](sqlite3 *&db) {
                          try {
                              outcome->value.emplace(job(db));
                          } catch (...) {
                              outcome->error = std::current_exception();
                          }
                      }};
        co_await submit;
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        co_return std::move(*outcome->value);
    }

private:
    struct Submit {
        CacheWorker *worker;
        std::function<void(sqlite3 *&)> work;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) {
            QObject *reply = worker->m_replyContext;
            QMetaObject::invokeMethod(
                worker->m_context,
                [w = worker, work = std::move(work), reply, waiting]() {
                    work(w->m_db);
                    QMetaObject::invokeMethod(
                        reply, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        }
        void await_resume() const noexcept {}
    };

    QThread m_thread;
    QObject *m_context = nullptr; ///< lives on the database thread; jobs are posted to it
    QObject *m_replyContext;      ///< lives on the thread that made the cache
    sqlite3 *m_db = nullptr;      ///< touched on the database thread only
};

// ---- the cache ----------------------------------------------------------------------------------------

/// Where the callers of an opening wait. They resume in the order they arrived, straight from the
/// end of the opening, so their statements are submitted in the order of their calls.
class CacheOpeningGate {
public:
    void finish(std::exception_ptr error) {
        m_finished = true;
        m_error = std::move(error);
        const auto waiting = std::exchange(m_waiting, {});
        for (std::coroutine_handle<> handle : waiting)
            handle.resume();
    }

    struct Awaiter {
        std::shared_ptr<CacheOpeningGate> gate;
        bool await_ready() const noexcept { return gate->m_finished; }
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
        void await_resume() const {
            if (gate->m_error)
                std::rethrow_exception(gate->m_error);
        }
    };

private:
    bool m_finished = false;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiting;
};

namespace {

std::shared_ptr<CacheOpeningGate> &pendingOpening() {
    static std::shared_ptr<CacheOpeningGate> gate;
    return gate;
}

QString &directoryOverride() {
    static QString directory;
    return directory;
}

} // namespace

MessengerLocalCache &MessengerLocalCache::instance() {
    static MessengerLocalCache cache;
    return cache;
}

MessengerLocalCache::MessengerLocalCache() {
    // Stop the database thread while Qt is still whole; the static destructor comes too late for that.
    qAddPostRoutine([] { MessengerLocalCache::instance().stopWorker(); });
}

MessengerLocalCache::~MessengerLocalCache() {
    stopWorker();
}

void MessengerLocalCache::startWorker() {
    if (!m_worker)
        m_worker = std::make_unique<CacheWorker>(&m_replyContext);
}

void MessengerLocalCache::stopWorker() {
    m_worker.reset();
    ++m_workerRun;
    m_dbOpen = false;
    m_ready = false;
}

void MessengerLocalCache::expectWorkerRun(quint64 run) const {
    if (!m_worker || run != m_workerRun)
        throw AppError(QStringLiteral("Le cache local est fermé."));
}

CacheWorker &MessengerLocalCache::worker() {
    expectWorkerRun(m_workerRun);
    return *m_worker;
}

QCoro::Task<> MessengerLocalCache::initPlatform() {
    MessengerLocalCache &cache = instance();
    cache.startWorker();
    std::function<bool(sqlite3 *&)> probe = [](sqlite3 *&) {
        sqlite3 *memory = nullptr;
        const int rc =
            sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(memory ? sqlite3_errmsg(memory) : sqlite3_errstr(rc));
            sqlite3_close(memory);
            throw AppError(QStringLiteral("Erreur SQLite %1 : %2").arg(rc).arg(message));
        }
        sqlite3_close(memory);
        return true;
    };
    co_await cache.worker().run(std::move(probe));
}

QString MessengerLocalCache::databasePath() {
    QString directory = directoryOverride();
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (directory.isEmpty())
        throw AppError(QStringLiteral("Répertoire de l’application introuvable."));
    return QDir(directory).filePath(kFileName);
}

QCoro::Task<> MessengerLocalCache::ensureReady() {
    if (m_ready && m_dbOpen)
        co_return;
    std::shared_ptr<CacheOpeningGate> gate = pendingOpening();
    if (!gate) {
        gate = std::make_shared<CacheOpeningGate>();
        pendingOpening() = gate;
        // The opening belongs to no caller: every caller, the first one included, waits at the gate.
        openFor(gate);
    }
    CacheOpeningGate::Awaiter opened{gate};
    co_await opened;
}

QCoro::Task<> MessengerLocalCache::openFor(std::shared_ptr<CacheOpeningGate> gate) {
    std::exception_ptr failure;
    try {
        co_await open();
    } catch (...) {
        failure = std::current_exception();
    }
    pendingOpening().reset();
    gate->finish(failure);
}

QCoro::Task<> MessengerLocalCache::open() {
    co_await initPlatform();
    const quint64 run = m_workerRun;
    const QString path = databasePath();
    std::function<bool(sqlite3 *&)> opening = [path](sqlite3 *&db) {
        openDatabase(db, path);
        return true;
    };
    co_await worker().run(std::move(opening));
    // The thread may have been stopped while the file opened; its handle went with it.
    expectWorkerRun(run);
    m_dbOpen = true;
    // Ready only once the scope is checked, so that no read ever sees another site's entries.
    co_await ensureScope();
    expectWorkerRun(run);
    m_ready = true;
}

QCoro::Task<> MessengerLocalCache::ensureScope() {
    if (!m_dbOpen)
        co_return;
    const QString origin = SiteOrigin::origin();
    const std::optional<qint64> member = m_member;
    std::function<bool(sqlite3 *&)> check = [origin, member](sqlite3 *&db) {
        checkOrigin(db, origin);
        if (member)
            checkMember(db, *member);
        return true;
    };
    co_await worker().run(std::move(check));
}

QCoro::Task<> MessengerLocalCache::put(QString key, QJsonValue value) {
    return putEncoded(std::move(key), [value = std::move(value)] { return Json::encode(value); });
}

QCoro::Task<> MessengerLocalCache::putEncoded(QString key, std::function<QByteArray()> encode) {
    co_await ensureReady();
    if (!m_dbOpen)
        co_return;
    // The text is made on the database thread: a long channel takes tens of milliseconds to write
    // out, which the window's thread must not spend. Values are shared copies nobody changes.
    std::function<bool(sqlite3 *&)> write = [key, encode = std::move(encode)](sqlite3 *&db) {
        writeValue(db, key, encode());
        return true;
    };
    co_await worker().run(std::move(write));
}

QCoro::Task<std::optional<QJsonValue>> MessengerLocalCache::get(QString key) {
    co_await ensureReady();
    if (!m_dbOpen)
        co_return std::nullopt;
    // Decoded where it is read, off the window's thread (57 ms for a channel of 10 000 messages).
    std::function<std::optional<QJsonValue>(sqlite3 *&)> read =
        [key](sqlite3 *&db) -> std::optional<QJsonValue> {
        const std::optional<QByteArray> text = readValue(db, key);
        if (!text || text->isEmpty())
            return std::nullopt;
        try {
            return Json::decode(*text);
        } catch (const AppError &) {
            return std::nullopt;
        }
    };
    const std::optional<QJsonValue> value = co_await worker().run(std::move(read));
    co_return value;
}

QCoro::Task<std::optional<QJsonObject>> MessengerLocalCache::getObject(QString key) {
    const std::optional<QJsonValue> value = co_await get(std::move(key));
    if (!value || !value->isObject())
        co_return std::nullopt;
    co_return value->toObject();
}

template <typename R>
QCoro::Task<R> MessengerLocalCache::getRead(QString key, std::function<R(std::optional<QJsonValue>)> read) {
    co_await ensureReady();
    if (!m_dbOpen)
        co_return read(std::nullopt);
    std::function<R(sqlite3 *&)> job = [key, read = std::move(read)](sqlite3 *&db) -> R {
        const std::optional<QByteArray> text = readValue(db, key);
        if (!text || text->isEmpty())
            return read(std::nullopt);
        try {
            return read(Json::decode(*text));
        } catch (const AppError &) {
            return read(std::nullopt);
        }
    };
    R value = co_await worker().run(std::move(job));
    co_return value;
}

QCoro::Task<QList<MessengerServer>> MessengerLocalCache::getServers() {
    std::function<QList<MessengerServer>(std::optional<QJsonValue>)> read =
        [](std::optional<QJsonValue> value) {
            QList<MessengerServer> servers;
            if (value) {
                for (const QJsonObject &object : Json::objects(*value))
                    servers.append(MessengerServer::fromJson(object));
            }
            return servers;
        };
    return getRead(kServersKey, std::move(read));
}

QCoro::Task<> MessengerLocalCache::putServers(QList<MessengerServer> servers) {
    return putEncoded(kServersKey, [servers = std::move(servers)] {
        QJsonArray array;
        for (const MessengerServer &server : servers)
            array.append(server.toJson());
        return Json::encode(array);
    });
}

QCoro::Task<std::optional<MessengerServerDetail>> MessengerLocalCache::getServerDetail(qint64 serverId) {
    std::function<std::optional<MessengerServerDetail>(std::optional<QJsonValue>)> read =
        [](std::optional<QJsonValue> value) -> std::optional<MessengerServerDetail> {
        if (!value || !value->isObject())
            return std::nullopt;
        return MessengerServerDetail::fromJson(value->toObject());
    };
    return getRead(serverKey(serverId), std::move(read));
}

QCoro::Task<> MessengerLocalCache::putServerDetail(qint64 serverId, MessengerServerDetail detail) {
    return putEncoded(serverKey(serverId),
                      [detail = std::move(detail)] { return Json::encode(detail.toJson()); });
}

QCoro::Task<std::optional<ChannelMessagePage>> MessengerLocalCache::getChannelMessages(qint64 channelId) {
    co_await ensureReady();
    if (!m_dbOpen)
        co_return std::nullopt;
    // Decoded and read into records where it is read: a long channel is tens of milliseconds of
    // work that the window's thread must not spend.
    std::function<std::optional<ChannelMessagePage>(sqlite3 *&)> read =
        [key = messagesKey(channelId)](sqlite3 *&db) -> std::optional<ChannelMessagePage> {
        const std::optional<QByteArray> text = readValue(db, key);
        if (!text || text->isEmpty())
            return std::nullopt;
        QJsonValue value;
        try {
            value = Json::decode(*text);
        } catch (const AppError &) {
            return std::nullopt;
        }
        if (!value.isObject())
            return std::nullopt;
        return ChannelMessagePage::fromJson(value.toObject());
    };
    const std::optional<ChannelMessagePage> page = co_await worker().run(std::move(read));
    co_return page;
}

QCoro::Task<> MessengerLocalCache::putChannelMessages(qint64 channelId, ChannelMessagePage page) {
    return putEncoded(messagesKey(channelId), [page = std::move(page)] { return page.toJsonText(); });
}

QCoro::Task<> MessengerLocalCache::setSignedInMember(qint64 userId) {
    // Kept before the opening: an opening that has to run again checks the member too.
    m_member = userId;
    co_await ensureReady();
    if (!m_dbOpen)
        co_return;
    const quint64 run = m_workerRun;
    const QString path = databasePath();
    std::function<bool(sqlite3 *&)> check = [userId, path](sqlite3 *&db) {
        QString cause;
        for (int attempt = 0; attempt < MessengerCacheFile::kScopeAttempts; ++attempt) {
            try {
                checkMember(db, userId);
                return false;
            } catch (const AppError &error) {
                cause = error.message();
            }
        }
        // Another member's entries must not stay readable: the file goes, the next use makes one.
        if (!removeDatabase(db, path))
            throw AppError(QStringLiteral("Le cache local n’a pas pu être effacé : %1").arg(cause));
        return true;
    };
    bool removed = false;
    try {
        removed = co_await worker().run(std::move(check));
    } catch (...) {
        // Nothing may be read until the member's scope is checked: the next use opens again.
        m_ready = false;
        throw;
    }
    expectWorkerRun(run);
    if (removed) {
        m_dbOpen = false;
        m_ready = false;
    }
}

QCoro::Task<> MessengerLocalCache::clearForSignOut() {
    QString cause;
    try {
        co_await setSignedInMember(0);
        co_return;
    } catch (const AppError &error) {
        cause = error.message();
    }
    // Not even opened (a file another client keeps locked, say): it goes all the same.
    startWorker();
    const quint64 run = m_workerRun;
    const QString path = databasePath();
    std::function<bool(sqlite3 *&)> forget = [path](sqlite3 *&db) { return removeDatabase(db, path); };
    const bool removed = co_await worker().run(std::move(forget));
    expectWorkerRun(run);
    m_dbOpen = false;
    m_ready = false;
    if (!removed)
        throw AppError(cause.startsWith(QStringLiteral("Le cache local"))
                           ? cause
                           : QStringLiteral("Le cache local n’a pas pu être effacé : %1").arg(cause));
}

void MessengerLocalCache::setDirectoryForTesting(const QString &directory) {
    directoryOverride() = directory;
}

void MessengerLocalCache::resetForTesting() {
    instance().stopWorker();
    instance().m_member.reset();
    pendingOpening().reset();
    MessengerCacheFile::allowSettingAsideAgain();
}
