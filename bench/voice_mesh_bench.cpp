// Voice rooms over the mesh, measured between member processes (zvr-voice-member) on the stand-in
// site of this process, with real audio on a private PulseAudio (bench/voice_mesh_bench.sh starts
// one) and the real periods (3.5 s signal poll, 8 s heartbeat, 400 ms level sample):
//  - join to first audio: camille talks in the tavern (440 Hz); lucas joins, talking too (660 Hz);
//    the time from his join command until each hears the other, over 10 joins. Floor: the same two
//    microphones and outputs, connected directly (one offer and answer in one process, no site).
//  - mouth to ear: over that direct connection, from a tone's start in one microphone to its start
//    in the far side's output, both recorded from the sound server.
//  - a room of four, one member talking for 20 s: CPU (% of one core) and memory of each member
//    process. Floor: a member process signed in, in no room, over the same 20 s.
// Each figure with a floor is followed by its ratio to the floor (of the medians for the joins, of
// the values themselves for the room's processes).
//   voice_mesh_bench [--runs N] [--seconds S]

#include "bench_summary.h"
#include "site_routes.h"
#include "support/pulse_audio.h"
#include "support/rtc_loopback.h"
#include "support/test_support.h"
#include "support/voice_member_process.h"
#include "voice/rtc/gst_rtc_stack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kChannel = 12;

using BenchSummary::ratio;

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

/// Join to first audio between two members, through the site, `runs` times.
bool joinToAudio(const QString &origin, int runs, std::vector<double> &times) {
    auto camille = member(origin, QStringLiteral("camille"));
    auto lucas = member(origin, QStringLiteral("lucas"));
    if (!camille || !lucas || !camille->join(kChannel).isEmpty())
        return false;
    camille->writer.setTone(440);
    lucas->writer.setTone(660);
    // A fresh null sink plays nothing for its first 2 s.
    spinFor(2500);
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        lucas->send(QStringLiteral("join %1").arg(kChannel));
        if (!waitUntil([&] { return lucas->meter.hearsTone(440) && camille->meter.hearsTone(660); }, 30000)) {
            std::fprintf(stderr, "voice_mesh_bench: run %d: no audio after 30 s\n", run);
            return false;
        }
        times.push_back(double(clock.elapsed()));
        if (!lucas->waitDone(QStringLiteral("join")).isEmpty() || !lucas->leave().isEmpty())
            return false;
        // The next join starts from scratch: camille has seen him go and closed that connection.
        waitUntil([&] { return camille->peer(2).isEmpty(); }, 10000);
        waitUntil([&] { return lucas->meter.hearsSilence() && camille->meter.hearsSilence(); }, 3000);
    }
    return true;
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
    writer.setTone(440);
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

/// The same microphones and outputs connected directly: one offer and answer, no site, no periods.
/// Also the delay from a's microphone to b's output, once per run.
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
    a.writer.setTone(440);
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
        if (!waitUntil([&] { return b.meter.hearsTone(440) && a.meter.hearsTone(660); }, 30000))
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

struct Usage {
    double cpuPercent = 0;
    double rssMib = 0;
    double pssMib = 0;
};

/// A room of four with camille talking, and an idle member beside it, for `seconds`.
bool roomOfFour(const QString &origin, int seconds, std::vector<Usage> &room, Usage &idle) {
    std::vector<std::unique_ptr<VoiceMemberProcess>> members;
    for (const char *login : {"camille", "lucas", "ines", "theo"}) {
        members.push_back(member(origin, QString::fromLatin1(login)));
        if (!members.back() || !members.back()->join(kChannel).isEmpty())
            return false;
    }
    const bool connected = waitUntil(
        [&] {
            return std::all_of(members.begin(), members.end(),
                               [](const auto &m) { return m->streams().size() == 3; });
        },
        60000);
    if (!connected) {
        std::fprintf(stderr, "voice_mesh_bench: the four members did not all connect\n");
        return false;
    }
    // The floor: a member signed in (a second session of lucas), in no room.
    auto floor = member(origin, QStringLiteral("lucas"));
    if (!floor)
        return false;
    members.front()->writer.setTone(440);
    spinFor(3000);

    std::vector<VoiceMemberProcess *> measured;
    for (const auto &m : members)
        measured.push_back(m.get());
    measured.push_back(floor.get());
    std::vector<double> before;
    for (VoiceMemberProcess *m : measured)
        before.push_back(cpuSeconds(m->processId()));
    QElapsedTimer clock;
    clock.start();
    spinFor(seconds * 1000);
    const double elapsed = double(clock.elapsed()) / 1000.0;
    for (size_t i = 0; i < measured.size(); ++i) {
        const qint64 pid = measured[i]->processId();
        Usage usage{100.0 * (cpuSeconds(pid) - before[i]) / elapsed, procMib(pid, "status", "VmRSS:"),
                    procMib(pid, "smaps_rollup", "Pss:")};
        if (measured[i] == floor.get())
            idle = usage;
        else
            room.push_back(usage);
    }
    // The talk went through all along.
    for (size_t i = 1; i < members.size(); ++i) {
        if (!members[i]->meter.hearsTone(440))
            std::fprintf(stderr, "voice_mesh_bench: %s does not hear the tone at the end (%.0f Hz at %.2f)\n",
                         qPrintable(members[i]->login()), members[i]->meter.frequency(),
                         members[i]->meter.peak());
    }
    members.front()->writer.setSilent();
    return true;
}

} // namespace

int main(int argc, char **argv) {
    BenchSummary::noteBuild();
    QCoreApplication app(argc, argv);
    int runs = 10;
    int seconds = 20;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, args[i + 1].toInt());
    }
    if (!pulseAudioAvailable()) {
        std::fprintf(stderr, "voice_mesh_bench: no PulseAudio server (run bench/voice_mesh_bench.sh)\n");
        return 2;
    }
    StandInSite site;
    registerAllRoutes(site);
    if (!site.listen())
        return 2;
    const QString origin = site.origin();

    std::vector<double> direct;
    std::vector<double> delays;
    std::vector<double> mesh;
    if (!directToAudio(runs, direct, delays) || !joinToAudio(origin, runs, mesh))
        return 1;
    const BenchSummary::Summary delayStats = BenchSummary::summarise(delays);
    std::printf("mouth to ear, the same devices connected directly, %zu runs (ms): median %.0f, best %.0f, "
                "worst %.0f\n",
                delays.size(), delayStats.median, delayStats.min, delayStats.max);
    const BenchSummary::Summary floorStats = BenchSummary::summarise(direct);
    const BenchSummary::Summary meshStats = BenchSummary::summarise(mesh);
    std::printf("join to first audio both ways, %d runs (ms): median %.0f, best %.0f, worst %.0f   %s\n",
                runs, meshStats.median, meshStats.min, meshStats.max,
                ratio(meshStats.median, floorStats.median).c_str());
    std::printf("  floor, the same devices connected directly (ms): median %.0f, best %.0f, worst %.0f\n",
                floorStats.median, floorStats.min, floorStats.max);

    std::vector<Usage> room;
    Usage idle;
    if (!roomOfFour(origin, seconds, room, idle))
        return 1;
    std::printf("room of four, one talking, over %d s: CPU %% of one core, RSS MiB, PSS MiB\n", seconds);
    const char *names[] = {"camille (talks)", "lucas", "ines", "theo"};
    // An idle member's CPU may be 0: its ratio is then n/a, the figure itself says it.
    for (size_t i = 0; i < room.size(); ++i)
        std::printf("  %-16s %5.1f %%  %6.1f  %6.1f   CPU %s  RSS %s  PSS %s\n", names[i], room[i].cpuPercent,
                    room[i].rssMib, room[i].pssMib, ratio(room[i].cpuPercent, idle.cpuPercent).c_str(),
                    ratio(room[i].rssMib, idle.rssMib).c_str(), ratio(room[i].pssMib, idle.pssMib).c_str());
    std::printf("  floor, no room   %5.1f %%  %6.1f  %6.1f\n", idle.cpuPercent, idle.rssMib, idle.pssMib);
    return 0;
}
