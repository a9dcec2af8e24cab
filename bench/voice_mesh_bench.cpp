// Voice rooms over the mesh, measured between member processes (zvr-voice-member) on the stand-in
// site of this process, with real audio on a private PulseAudio (bench/voice_mesh_bench.sh starts
// one) and the real periods (3.5 s signal poll, 8 s heartbeat, 400 ms level sample):
//  - mouth to ear: over a direct connection (one offer and answer in one process, no site), from a
//    tone's start in one microphone to its start in the far side's output, both recorded from the
//    sound server; and the time that direct connection takes to first audio both ways, the floor of
//    the joins below.
//  - rooms of each size (2, 4 and 8 unless told), camille talking (440 Hz): the time from the last
//    member's join command until he hears her, over N joins; then over S seconds the CPU (% of one
//    core) of the talker and of each listener, their threads and memory (beside a member signed in,
//    in no room), and the 200 ms windows in which a listener's output misses the tone (a gap).
//    Floor: the same media graph in bare GStreamer pipelines (bench/voice_floor.h), a process per
//    member, over the same S seconds, with its own gap windows. Across the rooms, what a member costs
//    at no peer and what each peer adds (threads, memory, CPU).
// Each figure with a floor is followed by its ratio to the floor (of the medians for the joins and
// the listeners). The load average of the machine is printed beside each room.
//   voice_mesh_bench [--runs N] [--seconds S] [--sizes 2,4,8]

#include "bench_summary.h"
#include "messenger_site_state.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/pulse_audio.h"
#include "support/rtc_loopback.h"
#include "support/test_support.h"
#include "support/voice_member_process.h"
#include "voice/rtc/gst_rtc_stack.h"
#include "voice_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kChannel = 12;
constexpr double kTone = 440;

using BenchSummary::ratio;

// The members a room takes, in order; the first talks, the last joins while the others are in.
const char *const kLogins[] = {"camille", "lucas", "ines", "theo", "jade", "hugo", "lea", "nathan"};
constexpr int kMaxRoom = int(std::size(kLogins));

/// The stand-in seeds four members on the voice channel's server: the others of a room of eight.
void seedMoreMembers(StandInSite &site) {
    SiteAccounts &accounts = site.store<SiteAccounts>();
    seedMessengerDemo(site);
    MessengerSiteState &state = site.store<MessengerSiteState>();
    MessengerSiteState::Server *server = nullptr;
    for (MessengerSiteState::Server &candidate : state.servers) {
        if (candidate.id == 1)
            server = &candidate;
    }
    for (int id = int(accounts.users.size()) + 1; id <= kMaxRoom && server; ++id) {
        const QString login = QString::fromLatin1(kLogins[id - 1]);
        accounts.users.append(SiteUser{id, login, QStringLiteral("motdepasse"), login, login + "@example.fr",
                                       QString(), QString()});
        server->members.append({id, QStringLiteral("member")});
    }
}

/// CPU time (user + system) of a process so far, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

/// A line of /proc/<pid>/status or smaps_rollup in MiB ("VmRSS:", "Pss:").
double procMib(qint64 pid, const char *file, const QByteArray &key) {
    QFile proc(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!proc.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

int threadsOf(qint64 pid) {
    return int(
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0.0;
}

struct Usage {
    double cpuPercent = 0;
    double rssMib = 0;
    double pssMib = 0;
    int threads = 0;
};

/// The CPU, memory and threads of each process over `seconds`.
std::vector<Usage> measure(const std::vector<qint64> &pids, int seconds) {
    std::vector<double> before;
    for (qint64 pid : pids)
        before.push_back(cpuSeconds(pid));
    QElapsedTimer clock;
    clock.start();
    spinFor(seconds * 1000);
    const double elapsed = double(clock.elapsed()) / 1000.0;
    std::vector<Usage> usage;
    for (size_t i = 0; i < pids.size(); ++i)
        usage.push_back(Usage{100.0 * (cpuSeconds(pids[i]) - before[i]) / elapsed,
                              procMib(pids[i], "status", "VmRSS:"), procMib(pids[i], "smaps_rollup", "Pss:"),
                              threadsOf(pids[i])});
    return usage;
}

template <typename Field> BenchSummary::Summary summariseOf(const std::vector<Usage> &usage, Field field) {
    std::vector<double> values;
    for (const Usage &u : usage)
        values.push_back(double(u.*field));
    return BenchSummary::summarise(values);
}

std::unique_ptr<VoiceMemberProcess> member(const QString &origin, const QString &login) {
    // The real periods: the tool's defaults.
    auto process = std::make_unique<VoiceMemberProcess>(origin, login);
    if (!process->devices.error().isEmpty() || !process->waitReady()) {
        std::fprintf(stderr, "voice_mesh_bench: %s did not start (%s)\n", qPrintable(login),
                     qPrintable(process->devices.error()));
        return nullptr;
    }
    return process;
}

/// The time from a tone's start in `mouth` (a microphone, recorded directly) to its start in `ear`
/// (the far side's output), in ms; -1 when it is not heard. Both recordings lag alike.
double onsetDelay(ToneWriter &writer, const AudioMeter &mouth, const AudioMeter &ear) {
    constexpr double kOnset = 0.05;
    writer.setSilent();
    if (!waitUntil([&] { return mouth.peak(100) < 0.01 && ear.peak(100) < 0.01; }, 3000))
        return -1;
    QElapsedTimer clock;
    clock.start();
    writer.setTone(kTone);
    qint64 spoken = -1;
    while (clock.elapsed() < 3000) {
        spinFor(2);
        if (spoken < 0 && mouth.peak(10) > kOnset)
            spoken = clock.elapsed();
        if (spoken >= 0 && ear.peak(10) > kOnset)
            return double(clock.elapsed() - spoken);
    }
    return -1;
}

/// Two microphones and outputs connected directly: one offer and answer, no site, no periods. Also
/// the delay from a's microphone to b's output, once per run.
bool directToAudio(int runs, std::vector<double> &times, std::vector<double> &delays) {
    struct Side {
        explicit Side(const QString &tag)
            : devices(tag), writer(devices.fifoPath()), meter(devices.monitorName()), stack([this] {
                  GstRtcSettings settings = GstRtcSettings::defaults();
                  settings.captureDevice = devices.sourceName();
                  settings.playbackDevice = devices.sinkName();
                  settings.loopbackOnly = true;
                  return settings;
              }()) {}
        PulseTestDevices devices;
        ToneWriter writer;
        AudioMeter meter;
        GstRtcStack stack;
    };
    Side a(QStringLiteral("direct_a"));
    Side b(QStringLiteral("direct_b"));
    if (!a.devices.error().isEmpty() || !b.devices.error().isEmpty())
        return false;
    const AudioMeter mouth(a.devices.sourceName());
    a.writer.setTone(kTone);
    b.writer.setTone(660);
    spinFor(2500);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<RtcLocalStream> micA = runSync(a.stack.captureMicrophone());
        std::unique_ptr<RtcLocalStream> micB = runSync(b.stack.captureMicrophone());
        std::unique_ptr<RtcPeerConnection> ab = a.stack.createConnection(RtcConfiguration());
        std::unique_ptr<RtcPeerConnection> ba = b.stack.createConnection(RtcConfiguration());
        ab->addTrack(*micA);
        ba->addTrack(*micB);
        CandidateWire wire(*ab, *ba);
        runSync(negotiate(*ab, *ba, wire));
        if (!waitUntil([&] { return b.meter.hearsTone(kTone) && a.meter.hearsTone(660); }, 30000))
            return false;
        times.push_back(double(clock.elapsed()));
        const double delay = onsetDelay(a.writer, mouth, b.meter);
        if (delay >= 0)
            delays.push_back(delay);
        ab->close();
        ba->close();
        micA->stop();
        micB->stop();
        waitUntil([&] { return a.meter.hearsSilence() && b.meter.hearsSilence(); }, 3000);
    }
    return true;
}

struct RoomFigures {
    std::vector<double> joins; ///< ms
    Usage talker;
    std::vector<Usage> listeners;
    Usage idle; ///< a member signed in, in no room
    int gaps = 0;
    int windows = 0;
    double loadBefore = 0;
    double loadAfter = 0;
};

/// Waits until every member receives every other.
bool allConnected(const std::vector<std::unique_ptr<VoiceMemberProcess>> &members) {
    return waitUntil(
        [&] {
            return std::all_of(members.begin(), members.end(), [&](const auto &m) {
                return m->streams().size() == qsizetype(members.size()) - 1;
            });
        },
        60000);
}

/// A room of `size` with camille talking: the joins of its last member, then `seconds` measured.
bool room(const QString &origin, int size, int runs, int seconds, RoomFigures &figures) {
    std::vector<std::unique_ptr<VoiceMemberProcess>> members;
    for (int i = 0; i < size; ++i) {
        members.push_back(member(origin, QString::fromLatin1(kLogins[i])));
        if (!members.back() || (i + 1 < size && !members.back()->join(kChannel).isEmpty()))
            return false;
    }
    VoiceMemberProcess &talker = *members.front();
    VoiceMemberProcess &joiner = *members.back();
    talker.writer.setTone(kTone);
    // A fresh null sink plays nothing for its first 2 s.
    spinFor(2500);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        joiner.send(QStringLiteral("join %1").arg(kChannel));
        if (!waitUntil([&] { return joiner.meter.hearsTone(kTone); }, 30000)) {
            std::fprintf(stderr, "voice_mesh_bench: room of %d, join %d: no audio after 30 s\n", size, run);
            return false;
        }
        figures.joins.push_back(double(clock.elapsed()));
        if (!joiner.waitDone(QStringLiteral("join")).isEmpty())
            return false;
        if (run + 1 == runs)
            break;
        if (!joiner.leave().isEmpty())
            return false;
        // The next join starts from scratch: the others have seen him go and closed his connection.
        waitUntil([&] { return talker.peer(joiner.userId()).isEmpty(); }, 10000);
        waitUntil([&] { return joiner.meter.hearsSilence(); }, 3000);
    }
    if (!allConnected(members)) {
        std::fprintf(stderr, "voice_mesh_bench: the %d members did not all connect\n", size);
        return false;
    }
    // A member signed in (a second session of lucas), in no room: what a peer costs is above it.
    auto idle = member(origin, QStringLiteral("lucas"));
    if (!idle)
        return false;
    spinFor(3000);

    std::vector<qint64> pids;
    for (const auto &m : members)
        pids.push_back(m->processId());
    pids.push_back(idle->processId());
    for (size_t i = 1; i < members.size(); ++i)
        members[i]->meter.countGaps(kTone);
    figures.loadBefore = loadAverage();
    const std::vector<Usage> usage = measure(pids, seconds);
    figures.loadAfter = loadAverage();
    figures.talker = usage.front();
    figures.listeners.assign(usage.begin() + 1, usage.end() - 1);
    figures.idle = usage.back();
    for (size_t i = 1; i < members.size(); ++i) {
        figures.gaps += members[i]->meter.gapWindows();
        figures.windows += members[i]->meter.windowsCounted();
    }
    talker.writer.setSilent();
    return true;
}

struct FloorFigures {
    Usage talker;
    std::vector<Usage> listeners;
    int gaps = 0;
    int windows = 0;
};

/// The same room's media graph in bare GStreamer pipelines, member 0 talking, for `seconds`.
bool floorRoom(int size, int seconds, FloorFigures &figures) {
    const int basePort = 40000 + int(QCoreApplication::applicationPid() % 200) * 100;
    std::vector<std::unique_ptr<FloorMember>> members;
    for (int i = 0; i < size; ++i) {
        members.push_back(std::make_unique<FloorMember>(QStringLiteral("floor%1").arg(i), i, size, basePort));
        if (!members.back()->devices.error().isEmpty() || !members.back()->started()) {
            std::fprintf(stderr, "voice_mesh_bench: the floor's member %d did not start\n", i);
            return false;
        }
    }
    members.front()->writer.setTone(kTone);
    const bool heard = waitUntil(
        [&] {
            return std::all_of(members.begin() + 1, members.end(),
                               [](const auto &m) { return m->meter.hearsTone(kTone); });
        },
        30000);
    if (size > 1 && !heard) {
        std::fprintf(stderr, "voice_mesh_bench: the floor's listeners do not hear the tone\n");
        return false;
    }
    spinFor(3000);
    std::vector<qint64> pids;
    for (const auto &m : members)
        pids.push_back(m->processId());
    for (size_t i = 1; i < members.size(); ++i)
        members[i]->meter.countGaps(kTone);
    const std::vector<Usage> usage = measure(pids, seconds);
    figures.talker = usage.front();
    figures.listeners.assign(usage.begin() + 1, usage.end());
    for (size_t i = 1; i < members.size(); ++i) {
        figures.gaps += members[i]->meter.gapWindows();
        figures.windows += members[i]->meter.windowsCounted();
    }
    return true;
}

void printRoom(int size, int seconds, const RoomFigures &room, const FloorFigures &floor,
               const BenchSummary::Summary &directJoin) {
    const int peers = size - 1;
    std::printf("room of %d (%d peer%s), camille talking, over %d s, load average %.1f to %.1f:\n", size,
                peers, peers > 1 ? "s" : "", seconds, room.loadBefore, room.loadAfter);
    const BenchSummary::Summary joins = BenchSummary::summarise(room.joins);
    std::printf("  join to first audio (ms): median %.0f, best %.0f, worst %.0f (%zu joins)   %s\n",
                joins.median, joins.min, joins.max, room.joins.size(),
                ratio(joins.median, directJoin.median).c_str());
    const BenchSummary::Summary cpu = summariseOf(room.listeners, &Usage::cpuPercent);
    const BenchSummary::Summary floorCpu = summariseOf(floor.listeners, &Usage::cpuPercent);
    std::printf("  talker     CPU %5.1f %%  %s   threads %d\n", room.talker.cpuPercent,
                ratio(room.talker.cpuPercent, floor.talker.cpuPercent).c_str(), room.talker.threads);
    const BenchSummary::Summary threads = summariseOf(room.listeners, &Usage::threads);
    std::printf("  listeners  CPU %5.1f %% (%.1f to %.1f)  %s   threads %.0f (%.0f to %.0f)\n", cpu.median,
                cpu.min, cpu.max, ratio(cpu.median, floorCpu.median).c_str(), threads.median, threads.min,
                threads.max);
    const BenchSummary::Summary rss = summariseOf(room.listeners, &Usage::rssMib);
    const BenchSummary::Summary pss = summariseOf(room.listeners, &Usage::pssMib);
    // Above a member in no room, so the room's fixed part (capture, output) is shared out among the
    // peers here; the line across the rooms below parts the two.
    std::printf(
        "  memory per peer: RSS %.1f MiB, PSS %.1f MiB (listeners %.1f / %.1f MiB, a member in no room "
        "%.1f / %.1f MiB)\n",
        (rss.median - room.idle.rssMib) / peers, (pss.median - room.idle.pssMib) / peers, rss.median,
        pss.median, room.idle.rssMib, room.idle.pssMib);
    std::printf("  gap windows at the listeners: %d of %d\n", room.gaps, room.windows);
    std::printf("  floor, bare GStreamer: talker %.1f %%, listeners %.1f %% (%.1f to %.1f), threads %d, gap "
                "windows %d of %d\n",
                floor.talker.cpuPercent, floorCpu.median, floorCpu.min, floorCpu.max,
                floor.listeners.empty() ? floor.talker.threads : floor.listeners.front().threads, floor.gaps,
                floor.windows);
    std::fflush(stdout);
}

/// The straight line through (peers, value) of each room, least squares: what a room costs at no
/// peer and what each peer adds.
std::pair<double, double> perPeer(const std::vector<std::pair<int, double>> &points) {
    double n = double(points.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : points) {
        sx += x;
        sy += y;
        sxx += double(x) * x;
        sxy += x * y;
    }
    const double slope = n * sxx - sx * sx > 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0.0;
    return {(sy - slope * sx) / n, slope};
}

void printAcrossRooms(const std::vector<std::pair<int, RoomFigures>> &rooms) {
    if (rooms.size() < 2)
        return;
    std::vector<std::pair<int, double>> threads, rss, cpu, talker;
    for (const auto &[size, room] : rooms) {
        threads.emplace_back(size - 1, summariseOf(room.listeners, &Usage::threads).median);
        rss.emplace_back(size - 1, summariseOf(room.listeners, &Usage::rssMib).median);
        cpu.emplace_back(size - 1, summariseOf(room.listeners, &Usage::cpuPercent).median);
        talker.emplace_back(size - 1, room.talker.cpuPercent);
    }
    const auto line = [](const char *what, const std::vector<std::pair<int, double>> &points,
                         const char *unit) {
        const auto [base, slope] = perPeer(points);
        std::printf("  %-16s %6.2f%s + %5.2f%s per peer\n", what, base, unit, slope, unit);
    };
    std::printf("across the rooms, a member at no peer and what each peer adds (least squares):\n");
    line("listener threads", threads, "");
    line("listener RSS", rss, " MiB");
    line("listener CPU", cpu, " %");
    line("talker CPU", talker, " %");
}

} // namespace

int main(int argc, char **argv) {
    BenchSummary::noteBuild();
    QCoreApplication app(argc, argv);
    int runs = 3;
    int seconds = 20;
    QList<int> sizes{2, 4, 8};
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs")) {
            runs = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--seconds")) {
            seconds = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &size : args[i + 1].split(QLatin1Char(',')))
                sizes.append(std::clamp(size.toInt(), 2, kMaxRoom));
        }
    }
    if (!pulseAudioAvailable()) {
        std::fprintf(stderr, "voice_mesh_bench: no PulseAudio server (run bench/voice_mesh_bench.sh)\n");
        return 2;
    }
    StandInSite site;
    registerAllRoutes(site);
    seedMoreMembers(site);
    if (!site.listen())
        return 2;
    const QString origin = site.origin();

    std::vector<double> direct;
    std::vector<double> delays;
    if (!directToAudio(runs, direct, delays))
        return 1;
    const BenchSummary::Summary delayStats = BenchSummary::summarise(delays);
    std::printf(
        "mouth to ear, two members connected directly, %zu runs (ms): median %.0f, best %.0f, worst %.0f\n",
        delays.size(), delayStats.median, delayStats.min, delayStats.max);
    const BenchSummary::Summary directStats = BenchSummary::summarise(direct);
    std::printf("floor of the joins, the same connected directly (ms): median %.0f, best %.0f, worst %.0f\n",
                directStats.median, directStats.min, directStats.max);
    std::fflush(stdout);

    std::vector<std::pair<int, RoomFigures>> rooms;
    for (int size : sizes) {
        RoomFigures figures;
        FloorFigures floor;
        if (!room(origin, size, runs, seconds, figures) || !floorRoom(size, seconds, floor))
            return 1;
        printRoom(size, seconds, figures, floor, directStats);
        rooms.emplace_back(size, std::move(figures));
    }
    printAcrossRooms(rooms);
    return 0;
}
