#pragma once

#include "support/glib_criticals.h"
#include "support/pulse_audio.h"
#include "support/test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <memory>

#ifndef ZVR_VOICE_MEMBER_TOOL
#error "ZVR_VOICE_MEMBER_TOOL names the zvr-voice-member program (tests/CMakeLists.txt)"
#endif

/// One member of a voice room in a process of its own (the member tool), on a microphone and an
/// output of its own: a tone writer feeds the first, a meter listens to the second.
class VoiceMemberProcess {
public:
    VoiceMemberProcess(const QString &origin, const QString &login, const QStringList &options = {})
        : devices(login), writer(devices.fifoPath()), meter(devices.monitorName()), m_login(login) {
        m_process.setProcessEnvironment(devices.environment());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
        m_process.start(QStringLiteral(ZVR_VOICE_MEMBER_TOOL),
                        QStringList{"--origin", origin, "--login", login} + options);
    }
    ~VoiceMemberProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            // It leaves the room on its way out: the stand-in site of this process must keep answering.
            m_process.write("quit\n");
            if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
        EXPECT_FALSE(m_process.exitStatus() == QProcess::NormalExit &&
                     m_process.exitCode() == kGlibCriticalExitCode)
            << m_login.toStdString() << "'s process logged a GLib or GStreamer CRITICAL (above)";
    }
    VoiceMemberProcess(const VoiceMemberProcess &) = delete;
    VoiceMemberProcess &operator=(const VoiceMemberProcess &) = delete;

    /// Waits until the member signed in; false (with what it printed) when it did not.
    bool waitReady(int timeoutMs = 30000) {
        return waitUntil([&] { return m_userId > 0 || m_process.state() == QProcess::NotRunning; },
                         timeoutMs) &&
               m_userId > 0;
    }
    qint64 userId() const { return m_userId; }
    qint64 processId() const { return m_process.processId(); }
    const QString &login() const { return m_login; }

    /// Sends a command line; `waitDone` waits for its outcome.
    void send(const QString &line) {
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten(1000);
    }
    /// Waits for the outcome of the oldest command of that name not yet waited for: its error text,
    /// "" on success, or "(no answer)".
    QString waitDone(const QString &command, int timeoutMs = 30000) {
        const QJsonObject done = takeDone(command, timeoutMs);
        if (done.isEmpty())
            return QStringLiteral("(no answer)");
        return done.value("ok").toBool() ? QString() : done.value("error").toString();
    }
    /// The RTP packets and payload bytes it has received from each member so far, by member id
    /// (empty when it did not answer).
    QMap<qint64, QPair<qint64, qint64>> received(int timeoutMs = 10000) {
        send(QStringLiteral("stats"));
        QMap<qint64, QPair<qint64, qint64>> counts;
        const QJsonObject received =
            takeDone(QStringLiteral("stats"), timeoutMs).value("received").toObject();
        for (auto it = received.begin(); it != received.end(); ++it) {
            const QJsonObject count = it.value().toObject();
            counts.insert(it.key().toLongLong(),
                          {count.value("packets").toInteger(), count.value("bytes").toInteger()});
        }
        return counts;
    }
    /// Joins a channel (or with `call`, a call) and waits for the join to complete.
    QString join(qint64 id, bool call = false) {
        const QString command = call ? QStringLiteral("join-call") : QStringLiteral("join");
        send(command + QLatin1Char(' ') + QString::number(id));
        return waitDone(command);
    }
    QString leave() {
        send(QStringLiteral("leave"));
        return waitDone(QStringLiteral("leave"));
    }

    /// The last state it printed.
    const QJsonObject &state() const { return m_state; }
    /// The members whose audio it receives.
    QList<qint64> streams() const {
        QList<qint64> ids;
        for (const QJsonValue &id : m_state.value("streams").toArray())
            ids.append(id.toInteger());
        return ids;
    }
    /// Its entry of a member in its `peers` (empty when it lists none).
    QJsonObject peer(qint64 userId) const {
        for (const QJsonValue &entry : m_state.value("peers").toArray()) {
            if (entry.toObject().value("user_id").toInteger() == userId)
                return entry.toObject();
        }
        return {};
    }
    /// The members of a channel in its sidebar store, as its rows show them.
    QJsonArray sidebar(qint64 channelId) const {
        return m_state.value("sidebar").toObject().value(QString::number(channelId)).toArray();
    }
    /// The ids of those members.
    QList<qint64> sidebarIds(qint64 channelId) const {
        QList<qint64> ids;
        for (const QJsonValue &row : sidebar(channelId))
            ids.append(row.toObject().value("user_id").toInteger());
        return ids;
    }
    /// Every state it printed since the last call.
    QList<QJsonObject> takeStates() { return std::exchange(m_states, {}); }
    /// How many threads it runs now (0 once it has ended).
    int threads() const {
        return int(QDir(QStringLiteral("/proc/%1/task").arg(processId()))
                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }

    PulseTestDevices devices;
    ToneWriter writer;
    AudioMeter meter;

private:
    /// The oldest outcome of a command of that name not yet taken; empty after `timeoutMs`.
    QJsonObject takeDone(const QString &command, int timeoutMs) {
        QJsonObject done;
        waitUntil(
            [&] {
                for (qsizetype i = 0; i < m_done.size(); ++i) {
                    if (m_done.at(i).value("command").toString() == command) {
                        done = m_done.takeAt(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return done;
    }

    void read() {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
            m_buffer.remove(0, end + 1);
            const QString event = line.value("event").toString();
            if (event == QLatin1String("ready")) {
                m_userId = line.value("user_id").toInteger();
            } else if (event == QLatin1String("state")) {
                m_state = line;
                m_states.append(line);
            } else if (event == QLatin1String("done")) {
                m_done.append(line);
            }
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QString m_login;
    qint64 m_userId = 0;
    QJsonObject m_state;
    QList<QJsonObject> m_states;
    QList<QJsonObject> m_done;
};
