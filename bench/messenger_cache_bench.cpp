// Messenger cache timings on a real database file in a temporary folder:
//  - put and get of one channel of 500 messages (encoding, the statement, decoding);
//  - the time from a fresh start (nothing open, no database thread) to the first cached read.
// The floor of each, in the same run: the same records and JSON bytes through a plain SQLite table
// of the same shape in a file of its own beside the cache's, on the calling thread (serialise and
// write; read, parse and read into records; open the file, read and parse). That is the storage and
// JSON work any cache of these records does; the ratio is what the cache adds to it (its database
// thread and the hand-overs to it, the checks of its opening).
// Prints one line per measure with the median, minimum and maximum in milliseconds, the floor's
// line under it and the ratio of the medians.

#include "bench_summary.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

QJsonObject messageRow(int id) {
    const bool withReactions = id % 4 == 0;
    QJsonArray reactions;
    if (withReactions) {
        reactions.append(QJsonObject{{"emoji", "👍"}, {"count", 3}, {"me", true}});
        reactions.append(QJsonObject{{"emoji", "😂"}, {"count", 1}, {"me", false}});
    }
    return QJsonObject{
        {"id", id},
        {"user_id", 100 + id % 17},
        {"display_name", QStringLiteral("Membre %1").arg(id % 17)},
        {"username", QStringLiteral("membre%1").arg(id % 17)},
        {"status", "online"},
        {"avatar_url",
         QStringLiteral("https://www.zentrovia.fr/wp-content/uploads/avatars/%1.jpg").arg(id % 17)},
        {"content", QStringLiteral("Message n°%1 : quelqu’un a testé la nouvelle extension ? "
                                   "Les avis sont partagés, mais le mode coopératif a l’air réussi.")
                        .arg(id)},
        {"created_at", QStringLiteral("2026-12-15 20:%1:00").arg(id % 60, 2, 10, QLatin1Char('0'))},
        {"gif_url", ""},
        {"image_url",
         id % 25 == 0 ? QStringLiteral("https://www.zentrovia.fr/wp-content/uploads/shot.jpg") : ""},
        {"audio_url", ""},
        {"video_file_url", ""},
        {"video_url", id % 50 == 0 ? QStringLiteral("https://youtu.be/dQw4w9WgXcQ") : ""},
        {"pinned", id % 100 == 0},
        {"reactions", reactions},
    };
}

/// The floor: one key and its JSON text in a table of the cache's shape, with SQLite's defaults.
class PlainTable {
public:
    explicit PlainTable(const QString &path) : m_path(path.toUtf8()) {}
    PlainTable(const PlainTable &) = delete;
    PlainTable &operator=(const PlainTable &) = delete;
    ~PlainTable() { close(); }

    bool open() {
        close();
        if (sqlite3_open_v2(m_path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            return false;
        return sqlite3_exec(m_db,
                            "CREATE TABLE IF NOT EXISTS kv (k TEXT PRIMARY KEY NOT NULL, v TEXT NOT NULL)",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void close() {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    bool put(const ChannelMessagePage &value) {
        const QByteArray json = value.toJsonText();
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv (k, v) VALUES ('channel', ?1)", -1, &insert,
                           nullptr);
        sqlite3_bind_text(insert, 1, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        const bool done = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
        return done;
    }
    ChannelMessagePage get() {
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT v FROM kv WHERE k = 'channel'", -1, &select, nullptr);
        ChannelMessagePage value;
        if (sqlite3_step(select) == SQLITE_ROW) {
            const QByteArray json(reinterpret_cast<const char *>(sqlite3_column_text(select, 0)),
                                  sqlite3_column_bytes(select, 0));
            value = ChannelMessagePage::fromJson(QJsonDocument::fromJson(json).object());
        }
        sqlite3_finalize(select);
        return value;
    }

private:
    QByteArray m_path;
    sqlite3 *m_db = nullptr;
};

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

/// The measure's line (n runs), then its floor's with the ratio of the two medians.
void print(const char *name, const std::vector<double> &samples, const std::vector<double> &floorSamples) {
    const BenchSummary::Summary s = BenchSummary::summarise(samples);
    const BenchSummary::Summary floor = BenchSummary::summarise(floorSamples);
    std::printf("%-44s %s ms   (%zu runs)   %s\n", name, BenchSummary::medianMinMax(s, 3).c_str(), s.count,
                BenchSummary::ratio(s.median, floor.median).c_str());
    std::printf("  %-42s %s ms\n", "floor: plain SQLite table, same JSON",
                BenchSummary::medianMinMax(floor, 3).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    BenchSummary::noteBuild();
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    WpApiServiceTesting::setSettings(QStringLiteral("https://www.zentrovia.fr"));
    MessengerLocalCache::setDirectoryForTesting(dir.path());
    MessengerLocalCache &cache = MessengerLocalCache::instance();

    QJsonArray messages;
    for (int id = 1; id <= 500; ++id)
        messages.append(messageRow(id));
    const QJsonObject channelJson{
        {"messages", messages}, {"pinned_messages", QJsonArray{messageRow(100)}}, {"can_pin", true}};
    const ChannelMessagePage channel = ChannelMessagePage::fromJson(channelJson);
    std::printf("channel of %lld messages, %lld bytes of JSON\n", qlonglong(messages.size()),
                qlonglong(channel.toJsonText().size()));

    runSync(cache.ensureReady());
    PlainTable plain(dir.filePath(QStringLiteral("plain-floor.sqlite")));
    if (!plain.open()) {
        std::fprintf(stderr, "the floor's table cannot be made\n");
        return 1;
    }
    constexpr int kRuns = 30;
    std::vector<double> puts, gets, plainPuts, plainGets;
    // Interleaved, so that the machine's load weighs on the cache and its floor alike.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        runSync(cache.putChannelMessages(7, channel));
        puts.push_back(msSince(timer));
        timer.restart();
        const std::optional<ChannelMessagePage> read = runSync(cache.getChannelMessages(7));
        gets.push_back(msSince(timer));
        if (!read || read->messages.size() != 500) {
            std::fprintf(stderr, "the channel did not come back whole\n");
            return 1;
        }
        timer.restart();
        const bool written = plain.put(channel);
        plainPuts.push_back(msSince(timer));
        timer.restart();
        const ChannelMessagePage plainRead = plain.get();
        plainGets.push_back(msSince(timer));
        if (!written || plainRead.messages.size() != 500) {
            std::fprintf(stderr, "the floor's table did not give the channel back whole\n");
            return 1;
        }
    }
    print("put 500-message channel", puts, plainPuts);
    print("get 500-message channel", gets, plainGets);

    std::vector<double> starts, plainStarts;
    constexpr int kStarts = 15;
    for (int run = 0; run < kStarts; ++run) {
        MessengerLocalCache::resetForTesting();
        QElapsedTimer timer;
        timer.start();
        runSync(MessengerLocalCache::initPlatform());
        const std::optional<ChannelMessagePage> read = runSync(cache.getChannelMessages(7));
        starts.push_back(msSince(timer));
        if (!read) {
            std::fprintf(stderr, "nothing cached after the restart\n");
            return 1;
        }
        plain.close();
        timer.restart();
        const bool opened = plain.open();
        const ChannelMessagePage plainRead = plain.get();
        plainStarts.push_back(msSince(timer));
        if (!opened || plainRead.messages.size() != 500) {
            std::fprintf(stderr, "the floor's table did not give the channel back after reopening\n");
            return 1;
        }
    }
    print("start to first cached read (500 messages)", starts, plainStarts);
    return 0;
}
