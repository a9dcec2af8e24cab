// One member of a voice room per process (the site origin and the cookie jar are process-wide), for
// the tests that put several members in one room or call each other:
//   zvr-voice-member --origin URL --login NAME [--password PASSWORD]
//                    [--heartbeat-ms N] [--poll-ms N] [--sample-ms N] [--join-timeout-ms N]
//                    [--offer-patience POLLS] [--call-poll-ms N] [--call-watch-ms N]
// It signs in to the site, then reads one command a line on stdin:
//   join CHANNEL | join-call CALL | leave | mute | unmute | quit            (its own voice room)
//   watch-calls | call USER | answer | decline | hangup | background | foreground   (the call controller)
//   stats                                           (what has arrived from each member so far)
// mute and unmute act on the current call's room while the controller has one. It prints JSON lines
// on stdout: {"event":"ready","user_id":…} once signed in, {"event":"state",…} after every change of
// what it shows (its sidebar store and its call included), {"event":"done","command":…,"ok":…,"error":…}
// when a command has completed (for stats with "received": {member id: {"packets":…,"bytes":…}}). The
// microphone and the output (the ringtone's too) are the sound server's defaults, which PULSE_SOURCE and
// PULSE_SINK choose; connections stay on loopback.

#include "platform/preferences.h"
#include "services/app_activity.h"
#include "services/voice_sidebar_presence.h"
#include "services/wp_api_service.h"
#include "services/wp_api_service_testing.h"
#include "support/glib_criticals.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/dm_call_controller.h"
#include "voice/engine/voice_room_service.h"
#include "voice/rtc/gst_looping_sound.h"
#include "voice/rtc/gst_rtc_stack.h"
#include "voice/voice_room_call_media.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <unistd.h>

namespace {

void print(const QJsonObject &line) {
    QTextStream out(stdout);
    out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
    out.flush();
}

QJsonObject stateOf(const VoiceRoomService &engine) {
    QJsonArray peers;
    for (const VoicePeerEntry &entry : engine.peers())
        peers.append(entry.fields);
    QJsonArray streams;
    const QMap<qint64, RtcRemoteStream *> received = engine.remoteStreams();
    for (auto it = received.cbegin(); it != received.cend(); ++it)
        streams.append(it.key());
    // What this process's sidebar store holds: the members of each channel as its rows show them.
    QJsonObject sidebar;
    const VoiceOccupancy occupancy = VoiceSidebarPresence::instance().membersByChannel();
    for (auto it = occupancy.cbegin(); it != occupancy.cend(); ++it) {
        QJsonArray rows;
        for (const VoicePeerEntry &entry : it.value())
            rows.append(QJsonObject{{"user_id", entry.userId()},
                                    {"muted", entry.muted()},
                                    {"speaking", entry.speaking()},
                                    {"audio_level", entry.audioLevel()}});
        sidebar.insert(QString::number(it.key()), rows);
    }
    // The call controller's current call and its room.
    const DmCallController &calls = DmCallController::instance();
    QJsonValue call;
    if (const std::optional<DmCallRecord> &record = calls.call())
        call = QJsonObject{{"id", record->id()},
                           {"status", record->status()},
                           {"joined", calls.voice() && calls.voice()->joined()},
                           {"muted", calls.muted()}};
    return QJsonObject{{"event", "state"},
                       {"sidebar", sidebar},
                       {"call", call},
                       {"call_error", calls.error()},
                       {"joined", engine.joined()},
                       {"connecting", engine.connecting()},
                       {"error", engine.error()},
                       {"muted", engine.muted()},
                       {"own_user_id", engine.ownUserId()},
                       {"channel_id", engine.channelId()},
                       {"dm_call_id", engine.dmCallId()},
                       {"peers", peers},
                       {"streams", streams}};
}

/// The RTP packets and payload bytes received from each member so far.
QJsonObject receivedFrom(const VoiceRoomService &engine) {
    QJsonObject received;
    const QMap<qint64, RtcRemoteStream *> streams = engine.remoteStreams();
    for (auto it = streams.cbegin(); it != streams.cend(); ++it) {
        const RtcReceived counts = it.value()->received();
        received.insert(QString::number(it.key()),
                        QJsonObject{{"packets", qint64(counts.packets)}, {"bytes", qint64(counts.bytes)}});
    }
    return received;
}

/// Runs one command and prints its outcome.
QCoro::Task<> run(VoiceRoomService &engine, QString command, QString argument) {
    QJsonObject done{{"event", "done"}, {"command", command}, {"ok", true}};
    DmCallController &calls = DmCallController::instance();
    try {
        if ((command == QLatin1String("mute") || command == QLatin1String("unmute")) && calls.hasCall()) {
            if (!calls.voice())
                throw AppError(QStringLiteral("the call has no room yet"));
            co_await calls.voice()->setMuted(command == QLatin1String("mute"));
        } else if (command == QLatin1String("watch-calls"))
            calls.ensurePolling();
        else if (command == QLatin1String("call"))
            co_await calls.startCall(argument.toLongLong(), QStringLiteral("Membre ") + argument, QString());
        else if (command == QLatin1String("answer"))
            co_await calls.answerCall();
        else if (command == QLatin1String("decline"))
            calls.decline();
        else if (command == QLatin1String("hangup"))
            calls.hangup();
        else if (command == QLatin1String("background") || command == QLatin1String("foreground"))
            AppActivity::instance().setForeground(command == QLatin1String("foreground"));
        else if (command == QLatin1String("join"))
            co_await engine.join(argument.toLongLong());
        else if (command == QLatin1String("join-call"))
            co_await engine.joinDmCall(argument.toLongLong());
        else if (command == QLatin1String("leave"))
            co_await engine.leave();
        else if (command == QLatin1String("mute") || command == QLatin1String("unmute"))
            co_await engine.setMuted(command == QLatin1String("mute"));
        else if (command == QLatin1String("stats"))
            done.insert("received", receivedFrom(engine));
        else
            throw AppError(QStringLiteral("unknown command: ") + command);
    } catch (const std::exception &error) {
        done.insert("ok", false);
        done.insert("error", errorDisplay(error));
    }
    print(done);
}

QCoro::Task<> signIn(QString login, QString password, qint64 *userId) {
    const WpApiService api;
    if (!co_await api.loginMember(login, password, false))
        throw AppError(QStringLiteral("sign-in refused for ") + login);
    const QJsonObject user = co_await api.fetchCurrentUser();
    *userId = user.value("id").toInteger();
}

} // namespace

int main(int argc, char **argv) {
    watchGlibCriticals(false);
    QCoreApplication app(argc, argv);
    QString origin;
    QString login;
    QString password = QStringLiteral("motdepasse");
    VoiceSettings settings;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString &name = args.at(i);
        const QString &value = args.at(i + 1);
        const std::chrono::milliseconds ms(value.toLongLong());
        if (name == QLatin1String("--origin"))
            origin = value;
        else if (name == QLatin1String("--login"))
            login = value;
        else if (name == QLatin1String("--password"))
            password = value;
        else if (name == QLatin1String("--heartbeat-ms"))
            settings.meshHeartbeat = ms;
        else if (name == QLatin1String("--poll-ms"))
            settings.signalPoll = ms;
        else if (name == QLatin1String("--sample-ms"))
            settings.levelSample = ms;
        else if (name == QLatin1String("--join-timeout-ms"))
            settings.joinTimeout = ms;
        else if (name == QLatin1String("--offer-patience"))
            settings.offerPatiencePolls = value.toInt();
        else if (name == QLatin1String("--call-poll-ms"))
            settings.callPoll = ms;
        else if (name == QLatin1String("--call-watch-ms"))
            settings.callStatusWatch = ms;
    }
    if (origin.isEmpty() || login.isEmpty()) {
        QTextStream(stderr) << "usage: zvr-voice-member --origin URL --login NAME [--password PASSWORD] "
                               "[--heartbeat-ms N] [--poll-ms N] [--sample-ms N] [--join-timeout-ms N] "
                               "[--offer-patience POLLS] [--call-poll-ms N] [--call-watch-ms N]\n";
        return 2;
    }
    VoiceSettings::setCurrent(settings);

    // Everything this member keeps stays in memory or in a folder of its own.
    QTemporaryDir home;
    Preferences::useFileForTesting(home.filePath(QStringLiteral("preferences.ini")));
    MemorySecureStore store;
    SecureStore::setInstanceForTesting(&store);
    WpApiServiceTesting::setSettings(origin);
    // The ringtone plays to the output PULSE_SINK names, as the call's audio does.
    LoopingSound::setFactory(
        [] { return std::make_unique<GstLoopingSound>(qEnvironmentVariable("PULSE_SINK")); });
    DmCallController::setMediaFactory(
        [](const WpApiService &api) { return std::make_unique<VoiceRoomCallMedia>(api); });
    RtcStack::setFactoryForTesting([] {
        GstRtcSettings stack = GstRtcSettings::defaults();
        stack.loopbackOnly = true;
        return std::make_unique<GstRtcStack>(stack);
    });

    qint64 userId = 0;
    try {
        runSync(signIn(login, password, &userId));
    } catch (const std::exception &error) {
        print(QJsonObject{{"event", "error"}, {"message", errorDisplay(error)}});
        return 1;
    }

    VoiceRoomService engine;
    QJsonObject shown;
    const auto show = [&] {
        const QJsonObject state = stateOf(engine);
        if (state != shown)
            print(state);
        shown = state;
    };
    QObject::connect(&engine, &VoiceRoomService::changed, show);
    QObject::connect(&DmCallController::instance(), &DmCallController::changed, show);
    QObject::connect(&DmCallController::instance(), &DmCallController::voiceChanged, show);
    print(QJsonObject{{"event", "ready"}, {"user_id", userId}});

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[512];
        const ssize_t read = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (read <= 0) {
            // The test is gone: leave the room and the call on the way out.
            input.setEnabled(false);
            engine.dispose();
            DmCallController::instance().hangup();
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
            return;
        }
        pending.append(chunk, read);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pending.left(end)).simplified().split(' ');
            pending.remove(0, end + 1);
            const QString command = words.value(0);
            if (command.isEmpty())
                continue;
            if (command == QLatin1String("quit")) {
                input.setEnabled(false);
                runSync(engine.leave(true));
                DmCallController &calls = DmCallController::instance();
                if (calls.hasCall()) {
                    calls.hangup();
                    waitUntil([&] { return !calls.voice(); }, 5000);
                }
                app.quit();
                return;
            }
            run(engine, command, words.value(1));
        }
    });
    const int status = app.exec();
    // The test that started this member fails on this status (a CRITICAL line alone goes unseen).
    return glibCriticalCount() > 0 ? kGlibCriticalExitCode : status;
}
