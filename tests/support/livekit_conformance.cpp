/*
 * Starts a server on loopback connections and runs a Node script as a child process that joins in
 * from outside. The script's standard output is cut into lines: a JSON object becomes an event,
 * and other text joins the standard error kept for the transcript. Reading happens when Qt
 * delivers the process's signals, and again on each call to events(), which saw() and last() go
 * through.
 */
#include "support/livekit_conformance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QString conformanceDir() {
    return QStringLiteral(ZVR_SOURCE_DIR "/tests/livekit/conformance");
}

} // namespace

GstRtcSettings standInServerAudio() {
    GstRtcSettings settings = GstRtcSettings::defaults();
    settings.loopbackOnly = true;
    settings.playbackElement = QStringLiteral("fakesink");
    settings.playbackDevice.clear();
    return settings;
}

std::unique_ptr<LiveKitStandInServer> startStandInServer(LiveKitStandInSettings settings) {
    auto server = std::make_unique<LiveKitStandInServer>(std::make_unique<GstRtcStack>(standInServerAudio()),
                                                         std::move(settings));
    // A failed listen marks the test as failed but does not stop it, so the caller still gets a
    // server object.
    EXPECT_TRUE(server->listen());
    return server;
}

NodeParticipant::NodeParticipant(const QString &script, const QProcessEnvironment &environment)
    : m_process(std::make_unique<QProcess>()) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // Inserted after the system's variables, so a key given by the test replaces an inherited one.
    for (const QString &key : environment.keys())
        all.insert(key, environment.value(key));
    m_process->setProcessEnvironment(all);
    m_process->setWorkingDirectory(conformanceDir());
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { read(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError,
                     [this] { m_stderr += m_process->readAllStandardError(); });
    m_process->start(QStringLiteral("node"), {script});
}

NodeParticipant::~NodeParticipant() {
    // Output handlers may still run during the wait; the members they fill are destroyed only
    // after this body.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString NodeParticipant::unavailableReason() {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed (scripts/setup.sh installs it)");
    if (!QFileInfo::exists(conformanceDir() + QStringLiteral("/node_modules/@livekit/rtc-node/package.json")))
        return QStringLiteral("the conformance packages are not installed (scripts/setup.sh runs npm ci)");
    return QString();
}

bool NodeParticipant::running() const {
    return m_process->state() != QProcess::NotRunning;
}

int NodeParticipant::exitCode() const {
    // Tells something only once running() is false; a script that was killed or crashed gives -1.
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

void NodeParticipant::closeInput() {
    m_process->closeWriteChannel();
}

void NodeParticipant::read() {
    m_pending += m_process->readAllStandardOutput();
    qsizetype end = 0;
    // An unfinished line waits in m_pending for the next read: `{"event":"a"}`, a newline and
    // `{"ev` give one event and leave `{"ev`.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            m_events.append(document.object());
        else
            m_stderr += "(stdout) " + line + '\n';
    }
}

const QList<QJsonObject> &NodeParticipant::events() {
    read();
    return m_events;
}

bool NodeParticipant::saw(const QString &event, const QString &key, const QString &value) {
    for (const QJsonObject &object : events()) {
        // Values are compared as text, so a JSON true matches "true" and a number 3 matches "3".
        if (object.value(QStringLiteral("event")).toString() == event &&
            (key.isEmpty() || object.value(key).toVariant().toString() == value))
            return true;
    }
    return false;
}

QJsonObject NodeParticipant::last(const QString &event) {
    QJsonObject found;
    // Runs to the end on purpose, as a later match replaces an earlier one.
    for (const QJsonObject &object : events()) {
        if (object.value(QStringLiteral("event")).toString() == event)
            found = object;
    }
    return found;
}

QString NodeParticipant::transcript() const {
    QString all;
    for (const QJsonObject &object : m_events)
        all += QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    // Events are given whole, standard error only by its last 400000 characters.
    return all + QString::fromUtf8(m_stderr).right(400000);
}
