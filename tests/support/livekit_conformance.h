#pragma once

#include "livekit_stand_in_server.h"
#include "voice/rtc/gst_rtc_stack.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <memory>

// The official LiveKit Node SDK (tests/livekit/conformance/, installed from its lock by
// scripts/setup.sh) as a participant of the stand-in server's rooms.

/// The stand-in server's audio: real webrtcbin connections on loopback, nothing played.
GstRtcSettings standInServerAudio();

/// A stand-in server on a free port with real connections, or a test failure.
std::unique_ptr<LiveKitStandInServer> startStandInServer(LiveKitStandInSettings settings = {});

/// One conformance script running under Node; its events are the JSON lines it prints.
class NodeParticipant {
public:
    /// Starts `script` (a file of tests/livekit/conformance/) with `environment` added.
    NodeParticipant(const QString &script, const QProcessEnvironment &environment);
    ~NodeParticipant();

    /// Empty when Node and the SDK are there, else why not.
    static QString unavailableReason();

    bool running() const;
    int exitCode() const;
    /// Closes the script's standard input: a script waiting on it goes on to its end.
    void closeInput();
    /// The events printed so far, and whether one named `event` (with `key` = `value` when given)
    /// was among them.
    const QList<QJsonObject> &events();
    bool saw(const QString &event, const QString &key = QString(), const QString &value = QString());
    /// The last event named `event`, empty when none.
    QJsonObject last(const QString &event);
    /// What the script printed, for a failure's message.
    QString transcript() const;

private:
    void read();
    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    QByteArray m_stderr;
    QList<QJsonObject> m_events;
};
