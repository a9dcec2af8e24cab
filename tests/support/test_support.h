#pragma once

#include "platform/secure_store.h"
#include "stand_in_site.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

/// Runs a coroutine to its end on a nested event loop and gives its result or rethrows its failure.
/// A coroutine that has not ended after `timeoutMs` aborts the test program.
template <typename T> T runSync(QCoro::Task<T> task, int timeoutMs = 20000) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    auto wrapper = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = 0;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop,
                         [] { qFatal("runSync: the coroutine did not end in time"); });
        guard.start(timeoutMs);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

/// Failure messages print texts as text, not as lists of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

/// Runs the event loop for a while (lets timers and replies through).
void spinFor(int ms);

/// How long a wait for a state lasts unless told: it ends as soon as the state holds, so the limit
/// costs time only when a test fails, and the sanitized build on a loaded machine needs it wide.
inline constexpr int kStateWaitMs = 15000;

/// Runs the event loop until `condition` holds or `timeoutMs` passed; says whether it held.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = kStateWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        spinFor(20);
    }
    return true;
}

/// Expects a coroutine to fail with an AppError whose message is `message`.
#define EXPECT_APP_ERROR(expr, expectedMessage)                                                              \
    do {                                                                                                     \
        try {                                                                                                \
            (void)(expr);                                                                                    \
            ADD_FAILURE() << "expected a failure with: " << QString(expectedMessage).toStdString();          \
        } catch (const AppError &e) {                                                                        \
            EXPECT_EQ(e.message().toStdString(), QString(expectedMessage).toStdString());                    \
        }                                                                                                    \
    } while (false)

/// The server side of TLS with a certificate for 127.0.0.1 made in `folder` for this test alone
/// (openssl), trusted by nobody; nothing when it cannot be made.
std::optional<QSslConfiguration> throwawayTls(const QString &folder);

/// Protected storage held in memory, with failures to inject.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> entries;
    int failuresLeft = 0; ///< the next N calls fail as a locked keychain would
    int reads = 0;
    int writes = 0;
    int removes = 0;
    int delayMs = 0; ///< each call completes after this long
};

/// A test with the stand-in site on a free loopback port, the site client pointed at it, an empty
/// unloaded jar, nobody signed in, protected storage in memory, and preferences and the messenger
/// cache in a temporary folder.
class SiteTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Registers every route of the stand-in site with its demo content.
    virtual bool withAllRoutes() const { return false; }

    std::unique_ptr<StandInSite> site;
    MemorySecureStore store;
    QTemporaryDir tempDir;

private:
    QString savedManifestOrigin;
};
