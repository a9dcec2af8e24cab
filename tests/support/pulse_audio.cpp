/*
 * Gives tests a sound path they can drive and measure: a null sink and a pipe source loaded
 * through pactl, a thread that writes a sine into the source's pipe, and a parec recording that is
 * analysed for level and pitch. The devices come first, since loading the pipe source creates the
 * fifo that ToneWriter opens. AudioMeter collects samples from Qt's process signals, so its
 * readings move on only while those are delivered. Audio is mono signed 16-bit throughout.
 */
#include "support/pulse_audio.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace {

// The pactl, pacat and parec arguments spell this rate out as 48000, so a change here has to be
// made there too.
constexpr int kRate = 48000;

/// Runs pactl and gives its standard output, or nothing when it failed; `failure` gets what pactl
/// said. A refused connection (the server takes 64 clients at once) is tried again for a few seconds.
std::optional<QString> pactl(const QStringList &arguments, QString *failure = nullptr, int attempts = 20) {
    QString said;
    // Only a pactl that did not finish, or an error text with "Connection" in it, leads to another
    // try; other errors end the loop at once. Twenty quick refusals cost 19 pauses of 250 ms,
    // about 4.75 s, and a pactl that hangs adds up to 5 s a try.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(250);
        QProcess process;
        process.start(QStringLiteral("pactl"), arguments);
        if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit) {
            said = QStringLiteral("pactl did not finish");
            continue;
        }
        if (process.exitCode() == 0)
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        said = QString::fromUtf8(process.readAllStandardError()).trimmed();
        if (!said.contains(QLatin1String("Connection")))
            break;
    }
    if (failure)
        *failure = said;
    return std::nullopt;
}

// The process id keeps test programs running side by side apart, and the counter keeps devices
// within one program apart: tag "call" in process 1234 gives zvr_1234_1_call first.
QString uniqueName(const QString &tag) {
    static std::atomic<int> counter{0};
    return QStringLiteral("zvr_%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(++counter).arg(tag);
}

} // namespace

// The first answer is kept for the life of the process, so a server that starts later goes
// unnoticed.
bool pulseAudioAvailable() {
    // Without a server of the suite's own, one try: no sound server is the usual answer then.
    static const bool available =
        pactl({QStringLiteral("info")}, nullptr, qEnvironmentVariableIsSet("ZVR_REQUIRE_PULSE") ? 20 : 1)
            .has_value();
    return available;
}

// ---- devices ------------------------------------------------------------------------------------

PulseTestDevices::PulseTestDevices(const QString &tag) {
    const QString base = uniqueName(tag);
    m_sink = base + QStringLiteral("_out");
    m_source = base + QStringLiteral("_mic");
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_fifo = QDir(folder).filePath(base + QStringLiteral(".fifo"));

    QString failure;
    const std::optional<QString> sink =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=") + m_sink},
              &failure);
    if (!sink) {
        m_error = QStringLiteral("cannot load the null sink %1: %2").arg(m_sink, failure);
        return;
    }
    // pactl prints the index of the module it loaded, which is what unload-module takes in the
    // destructor.
    m_sinkModule = sink->toInt();
    const std::optional<QString> source =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
               QStringLiteral("source_name=") + m_source, QStringLiteral("file=") + m_fifo,
               QStringLiteral("format=s16le"), QStringLiteral("rate=48000"), QStringLiteral("channels=1")},
              &failure);
    if (!source) {
        m_error = QStringLiteral("cannot load the pipe source %1: %2").arg(m_source, failure);
        return;
    }
    m_sourceModule = source->toInt();
    // Silence read endlessly from /dev/zero keeps one stream playing on the sink, so that it does
    // not fall idle between the streams under test. This player is itself a sink input, which is
    // one reason playbackStreams() filters by process id.
    m_keepAlive = std::make_unique<QProcess>();
    m_keepAlive->start(QStringLiteral("pacat"),
                       {QStringLiteral("--playback"), QStringLiteral("--device=") + m_sink,
                        QStringLiteral("--latency-msec=20"), QStringLiteral("--process-time-msec=10"),
                        QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                        QStringLiteral("/dev/zero")});
}

PulseTestDevices::~PulseTestDevices() {
    if (m_keepAlive) {
        m_keepAlive->kill();
        m_keepAlive->waitForFinished(5000);
    }
    // The player has been stopped by now, so it no longer holds the sink. An id below zero is
    // skipped.
    for (int module : {m_sourceModule, m_sinkModule}) {
        if (module >= 0)
            pactl({QStringLiteral("unload-module"), QString::number(module)});
    }
    QFile::remove(m_fifo);
}

// libpulse takes these two variables as the default devices of a client that names none, so a
// program started with this environment plays and records on the test devices.
QProcessEnvironment PulseTestDevices::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SINK"), m_sink);
    environment.insert(QStringLiteral("PULSE_SOURCE"), m_source);
    return environment;
}

// Works in two steps, because the stream listing names a source by index only: a source row with
// "7" and the microphone's name gives index 7, then the source outputs whose second column is 7
// are counted. A listing that fails reads as empty, so 0 can also mean that pactl gave no answer.
int PulseTestDevices::captureStreams() const {
    const QString sources =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")})
            .value_or(QString());
    QString index;
    for (const QString &line : sources.split('\n')) {
        const QStringList columns = line.split('\t');
        if (columns.value(1) == m_source)
            index = columns.value(0);
    }
    if (index.isEmpty())
        return 0;
    const QString outputs =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
            .value_or(QString());
    int count = 0;
    for (const QString &line : outputs.split('\n'))
        count += line.split('\t').value(1) == index;
    return count;
}

int PulseTestDevices::playbackStreams(qint64 pid) const {
    QString index;
    const QString sinks =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).value_or(QString());
    for (const QString &line : sinks.split('\n')) {
        const QStringList columns = line.split('\t');
        if (columns.value(1) == m_sink)
            index = columns.value(0);
    }
    if (index.isEmpty())
        return 0;
    // The long listing: a block a stream, with its sink's index and its process among the properties.
    const QString inputs = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).value_or(QString());
    const QString process = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    int count = 0;
    for (const QString &block : inputs.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
        bool onSink = false;
        bool ofProcess = false;
        for (const QString &line : block.split('\n')) {
            const QString trimmed = line.trimmed();
            // The whole trimmed line is compared, so index 1 does not match "Sink: 12".
            onSink = onSink || trimmed == QStringLiteral("Sink: ") + index;
            ofProcess = ofProcess || trimmed == process;
        }
        count += onSink && ofProcess;
    }
    return count;
}

// ---- tone writer --------------------------------------------------------------------------------

ToneWriter::ToneWriter(const QString &fifoPath) {
    // The source may go before the writer: a write then fails instead of killing the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Non-blocking and a small pipe: a source nobody records does not read, and a microphone
    // drops what it could not deliver instead of holding it back.
    const int fd = ::open(QFile::encodeName(fifoPath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With O_NONBLOCK the open fails at once when nobody has the fifo open for reading. No thread
    // starts then, and setTone() has no audible effect.
    if (fd < 0)
        return;
    // At 96000 bytes a second, 8192 bytes hold about 85 ms of sound, which limits how stale the
    // queued audio can get.
    fcntl(fd, F_SETPIPE_SZ, 8192);
    m_thread = std::thread([this, fd] { run(fd); });
}

ToneWriter::~ToneWriter() {
    // The thread looks at the flag once a block and its writes do not block, so the join takes
    // about 10 ms. The thread closes the descriptor itself.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ToneWriter::setTone(double frequency, double amplitude) {
    // Frequency 0 means silence. The amplitude must drop with it, since a phase that stands still
    // would otherwise give a constant offset instead of zeros.
    m_amplitude = frequency > 0 ? amplitude : 0.0;
    m_frequency = frequency;
}

void ToneWriter::run(int fd) {
    using namespace std::chrono;
    // One block is 480 samples, which is 10 ms or 960 bytes.
    constexpr int kBlock = kRate / 100;
    std::vector<int16_t> block(kBlock);
    double phase = 0.0;
    auto next = steady_clock::now();
    while (!m_stop) {
        const double frequency = m_frequency;
        const double amplitude = m_amplitude;
        for (int16_t &sample : block) {
            sample = int16_t(std::lround(32767.0 * amplitude * std::sin(phase)));
            // The phase carries over from block to block, so a change of frequency bends the wave
            // without a jump, which would be heard as a click. At 440 Hz each sample adds about
            // 0.0576 radians.
            phase = std::fmod(phase + 2.0 * std::numbers::pi * frequency / kRate, 2.0 * std::numbers::pi);
        }
        // EAGAIN means the pipe is full: the block is dropped and the tone goes on. Other errors,
        // such as the reader having gone, end the thread. A block is smaller than PIPE_BUF, so it
        // is written whole or not at all and samples never get split.
        if (::write(fd, block.data(), block.size() * sizeof(int16_t)) < 0 && errno != EAGAIN)
            break;
        // Counting from the previous deadline rather than from now keeps late wake-ups from adding
        // up; after a stall the loop catches up without sleeping.
        next += milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    ::close(fd);
}

// ---- meter --------------------------------------------------------------------------------------

AudioMeter::AudioMeter(const QString &sourceName) : m_process(std::make_unique<QProcess>()) {
    // A short processing time: with the default one, a monitor delivers its first audio after 2 s.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [this] { read(); });
    m_process->start(QStringLiteral("parec"),
                     {QStringLiteral("--device=") + sourceName, QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                      QStringLiteral("--latency-msec=20"), QStringLiteral("--process-time-msec=10")});
    m_process->waitForStarted(5000);
}

AudioMeter::~AudioMeter() {
    m_process->kill();
    m_process->waitForFinished(5000);
}

void AudioMeter::read() {
    const QByteArray received = m_process->readAllStandardOutput();
    m_samples.append(received);
    // Gets only the new bytes, because m_samples also holds audio that was already counted.
    if (m_gapTone > 0)
        countWindows(received);
    constexpr qsizetype kKeep = 2 * kRate * qsizetype(sizeof(int16_t));
    // Keeps the last 2 s, 192000 bytes. The cut is rounded down to an even count so that the
    // buffer still begins on a sample's first byte: 192003 bytes lose 2, not 3.
    if (m_samples.size() > kKeep)
        m_samples.remove(0, (m_samples.size() - kKeep) & ~qsizetype(1));
}

namespace {

/// The last `windowMs` of samples as values -1..1.
std::vector<double> lastSamples(const QByteArray &bytes, int windowMs) {
    // Half a sample at the end, left by a read that split it, is ignored. When less than the
    // window has been recorded, the result is simply shorter.
    const qsizetype count = bytes.size() / qsizetype(sizeof(int16_t));
    const qsizetype wanted = std::min<qsizetype>(count, qsizetype(kRate) * windowMs / 1000);
    std::vector<double> result;
    result.reserve(size_t(wanted));
    const auto *data = reinterpret_cast<const int16_t *>(bytes.constData());
    for (qsizetype i = count - wanted; i < count; ++i)
        result.push_back(data[i] / 32768.0);
    return result;
}

double peakOf(const std::vector<double> &samples) {
    double peak = 0.0;
    for (double sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

/// The frequency of samples from their zero crossings; 0 in silence or when too short.
double crossingFrequency(const std::vector<double> &samples) {
    // Under 960 samples (20 ms) there are too few crossings to tell a pitch.
    if (samples.size() < size_t(kRate / 50))
        return 0.0;
    // Crossings of a band around zero, so that noise in silence does not count.
    constexpr double kBand = 0.01;
    int crossings = 0;
    int side = 0;
    for (double sample : samples) {
        const int now = sample > kBand ? 1 : sample < -kBand ? -1 : 0;
        if (now != 0 && side != 0 && now != side)
            ++crossings;
        // Inside the band the last side is remembered, so 0.5, 0.005, -0.5 counts as one crossing,
        // and a wobble around zero counts as none.
        if (now != 0)
            side = now;
    }
    // A sine crosses zero twice a cycle: 176 crossings in 9600 samples are 88 cycles in 0.2 s, so
    // 440 Hz.
    return crossings / 2.0 / (double(samples.size()) / kRate);
}

// Needs a peak of at least 0.05 and a pitch within 8 %: for 440 Hz, 404.8 to 475.2. Crossings give
// one pitch for the whole signal, so tones sounding together are told apart with toneLevel()
// instead.
bool carriesTone(const std::vector<double> &samples, double frequency) {
    return peakOf(samples) >= 0.05 && std::abs(crossingFrequency(samples) - frequency) <= 0.08 * frequency;
}

} // namespace

double AudioMeter::peak(int windowMs) const {
    return peakOf(lastSamples(m_samples, windowMs));
}

double AudioMeter::frequency(int windowMs) const {
    return crossingFrequency(lastSamples(m_samples, windowMs));
}

bool AudioMeter::hearsTone(double frequency) const {
    return carriesTone(lastSamples(m_samples, 200), frequency);
}

double AudioMeter::toneLevel(double frequency, int windowMs) const {
    // Goertzel's filter at the tone's frequency: the window's component there, as an amplitude.
    const std::vector<double> samples = lastSamples(m_samples, windowMs);
    if (samples.empty())
        return 0.0;
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / kRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude A gives a magnitude near A * N / 2, so this scaling returns A: 2400 over
    // 9600 samples gives 0.5. Rounding can push the power slightly below zero, where the square
    // root would be NaN.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(samples.size());
}

// Each tone is measured on its own, so they may sound at once. An empty list gives true.
bool AudioMeter::hearsTones(const QList<double> &frequencies) const {
    return std::all_of(frequencies.begin(), frequencies.end(),
                       [this](double frequency) { return toneLevel(frequency) >= 0.05; });
}

// Starts a fresh count from the audio read after this call. A frequency of 0 or less turns
// counting off, as read() checks for that.
void AudioMeter::countGaps(double frequency) {
    m_gapTone = frequency;
    m_window.clear();
    m_windows = 0;
    m_gaps = 0;
}

void AudioMeter::countWindows(const QByteArray &received) {
    constexpr qsizetype kWindowBytes = kRate / 5 * qsizetype(sizeof(int16_t));
    m_window.append(received);
    // Windows are 200 ms (19200 bytes), end to end without overlap, and the rest waits for more
    // audio: 50000 bytes make two windows and leave 11600. A window counts as a gap when it is too
    // quiet or off pitch as a whole.
    while (m_window.size() >= kWindowBytes) {
        const std::vector<double> window = lastSamples(m_window.left(kWindowBytes), 200);
        m_window.remove(0, kWindowBytes);
        ++m_windows;
        if (!carriesTone(window, m_gapTone))
            ++m_gaps;
    }
}

bool AudioMeter::hearsSilence() const {
    // At least 200 ms must have been recorded, since an empty buffer also has a peak of 0 and
    // would pass for silence.
    return m_samples.size() >= qsizetype(kRate / 5 * sizeof(int16_t)) && peak() < 0.01;
}
