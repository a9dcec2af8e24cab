// Messenger cache timings on a real database file in a temporary folder:
//  - put and get of one channel of 500 messages (encoding, the statement, decoding);
//  - the time from a fresh start (nothing open, no database thread) to the first cached read.
// Prints one line per measure with the median, minimum and maximum in milliseconds.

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
#include <algorithm>
#include <cstdio>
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

struct Stats {
    double median, min, max;
};

Stats stats(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

void print(const char *name, const Stats &s, int runs) {
    std::printf("%-44s median %8.3f ms   min %8.3f ms   max %8.3f ms   (%d runs)\n", name, s.median, s.min,
                s.max, runs);
}

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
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
    const QJsonObject channel{
        {"messages", messages}, {"pinned_messages", QJsonArray{messageRow(100)}}, {"can_pin", true}};
    std::printf("channel of %lld messages, %lld bytes of JSON\n", qlonglong(messages.size()),
                qlonglong(QJsonDocument(channel).toJson(QJsonDocument::Compact).size()));

    runSync(cache.ensureReady());
    constexpr int kRuns = 30;
    std::vector<double> puts, gets;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        runSync(cache.putChannelMessages(7, channel));
        puts.push_back(msSince(timer));
        timer.restart();
        const std::optional<QJsonObject> read = runSync(cache.getChannelMessages(7));
        gets.push_back(msSince(timer));
        if (!read || read->value("messages").toArray().size() != 500) {
            std::fprintf(stderr, "the channel did not come back whole\n");
            return 1;
        }
    }
    print("put 500-message channel", stats(puts), kRuns);
    print("get 500-message channel", stats(gets), kRuns);

    std::vector<double> starts;
    constexpr int kStarts = 15;
    for (int run = 0; run < kStarts; ++run) {
        MessengerLocalCache::resetForTesting();
        QElapsedTimer timer;
        timer.start();
        runSync(MessengerLocalCache::initPlatform());
        const std::optional<QJsonObject> read = runSync(cache.getChannelMessages(7));
        starts.push_back(msSince(timer));
        if (!read) {
            std::fprintf(stderr, "nothing cached after the restart\n");
            return 1;
        }
    }
    print("start to first cached read (500 messages)", stats(starts), kStarts);
    return 0;
}
