#pragma once

#include "site_accounts.h"
#include "support/pulse_audio.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <memory>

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
    const QString &login() const { return m_login; }

    /// Sends a command line; `waitDone` waits for its outcome.
    void send(const QString &line) {
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten(1000);
    }
    /// Waits for the outcome of the oldest command of that name not yet waited for: its error text,
    /// "" on success, or "(no answer)".
    QString waitDone(const QString &command, int timeoutMs = 30000) {
        QString outcome = QStringLiteral("(no answer)");
        waitUntil(
            [&] {
                for (qsizetype i = 0; i < m_done.size(); ++i) {
                    if (m_done.at(i).value("command").toString() == command) {
                        const QJsonObject done = m_done.takeAt(i);
                        outcome = done.value("ok").toBool() ? QString() : done.value("error").toString();
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return outcome;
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
    /// Every state it printed since the last call.
    QList<QJsonObject> takeStates() { return std::exchange(m_states, {}); }

    PulseTestDevices devices;
    ToneWriter writer;
    AudioMeter meter;

private:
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

/// The stand-in site with all its routes in this process, and member processes signed in to it.
class VoiceRoomProcessTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        ZVR_REQUIRE_PULSE_AUDIO();
    }

    /// A member process with the given periods, signed in. Its offers wait about 8 s for their answer
    /// and connection, as three real periods do: on a loaded machine one step of the audio layer may
    /// take seconds (measured here: 4 s to apply an offer at a load of 55).
    std::unique_ptr<VoiceMemberProcess> member(const QString &login, int pollMs = 250,
                                               int heartbeatMs = 1000) {
        auto process = std::make_unique<VoiceMemberProcess>(
            site->origin(), login,
            QStringList{"--poll-ms", QString::number(pollMs), "--heartbeat-ms", QString::number(heartbeatMs),
                        "--offer-patience", QString::number(std::max(3, 8000 / pollMs))});
        EXPECT_EQ(process->devices.error(), QString());
        EXPECT_TRUE(process->waitReady()) << login.toStdString() << " did not sign in";
        return process;
    }

    /// Waits until every member receives the audio of every other.
    static bool allConnected(const QList<VoiceMemberProcess *> &members, int timeoutMs = 30000) {
        return waitUntil(
            [&] {
                for (VoiceMemberProcess *member : members) {
                    for (VoiceMemberProcess *other : members) {
                        if (other != member && !member->streams().contains(other->userId()))
                            return false;
                    }
                }
                return true;
            },
            timeoutMs);
    }

    /// For failure messages: what each member receives and lists, and the offers and answers the site
    /// relayed, in order.
    std::string describe(const QList<VoiceMemberProcess *> &members) const {
        std::string text;
        for (VoiceMemberProcess *member : members) {
            text += member->login().toStdString() + " receives";
            for (const qint64 id : member->streams())
                text += " " + std::to_string(id);
            text += ", lists";
            for (const QJsonValue &entry : member->state().value("peers").toArray())
                text += " " + std::to_string(entry.toObject().value("user_id").toInteger());
            text += "; ";
        }
        for (const SiteRequest &request : site->requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QString step = request.path.section('/', -1);
            if (step != QLatin1String("join") && step != QLatin1String("leave") &&
                body.value("type") != QJsonValue("offer") && body.value("type") != QJsonValue("answer"))
                continue;
            text += "\n  " + std::to_string(site->store<SiteAccounts>().userIdFor(request)) + " " +
                    step.toStdString();
            if (body.contains("type"))
                text += " " + body.value("type").toString().toStdString() + " to " +
                        std::to_string(body.value("to_user_id").toInteger());
        }
        return text;
    }
};
