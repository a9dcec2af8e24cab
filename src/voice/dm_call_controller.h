#pragma once

#include "models/dm_call_record.h"
#include "platform/looping_sound.h"
#include "services/wp_api_service.h"
#include "voice/dm_call_media.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>

class SharedOperation;

/// The process-wide controller of the one-to-one call: it finds incoming calls by polling the site,
/// holds the one current call as the site describes it, follows its status while it lasts, carries
/// its audio through a voice room joined in call mode, plays the ringtone while it rings and carries
/// out the member's start, answer, decline, hang-up and mute.
///
/// The private-message pages call ensurePolling() when they open, show the call bar while `hasCall`
/// and start calls with startCall(); the call bar calls answer(), decline(), toggleMute() and hangup().
/// Each property has its own change signal: the room's frequent notifications reach `voiceChanged`
/// (and `mutedChanged` when the microphone flips), never the pages' `callChanged`.
class DmCallController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The current call's site record (with `local_peer_name` and `local_peer_avatar` after a start);
    /// an empty object while there is no call.
    Q_PROPERTY(QVariantMap call READ callFields NOTIFY callChanged)
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY callChanged)
    /// The current call's `status`; "" without a call.
    Q_PROPERTY(QString status READ status NOTIFY callChanged)
    /// The text of the last failure shown to the member; "" for none. It outlives the call.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// A start or an answer is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// The call's room exists and its microphone is muted.
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
public:
    static constexpr double kRingtoneVolume = 0.85;
    static inline const QString kRingtone = QStringLiteral(":/assets/sounds/call_ringtone.wav");

    /// The one controller, made on first use and kept for the process.
    static DmCallController &instance();
    static DmCallController *create(QQmlEngine *, QJSEngine *);

    /// How the controller makes a call's voice room; without one a call has no audio. The program
    /// installs the voice-room engine's.
    static void setMediaFactory(DmCallMedia::Factory factory);

    const std::optional<DmCallRecord> &call() const { return m_call; }
    QVariantMap callFields() const { return m_call ? m_call->fields.toVariantMap() : QVariantMap(); }
    bool hasCall() const { return m_call.has_value(); }
    QString status() const { return m_call ? m_call->status() : QString(); }
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    /// The current call's voice room; null before its audio is set up and after it ends.
    DmCallMedia *voice() const { return m_voice.get(); }
    bool muted() const { return m_voice && m_voice->muted(); }

    /// For the call bar: whether `myUserId` started the call, the other party's name and picture.
    Q_INVOKABLE bool amCaller(qint64 myUserId) const { return m_call && m_call->isCaller(myUserId); }
    Q_INVOKABLE QString peerLabel(qint64 myUserId) const;
    Q_INVOKABLE QString peerAvatar(qint64 myUserId) const;

    /// The first call starts the incoming-call poll (`VoiceSettings::callPoll`, 3 s; its ticks do
    /// nothing while the application is in the background; it is never stopped); every call also
    /// refreshes once at once.
    Q_INVOKABLE void ensurePolling();
    /// One refresh: the current ringing or active call from the site, else the first incoming call,
    /// else the member's active call. Never fails; a failed request changes nothing.
    QCoro::Task<> refreshIncoming();
    /// Calls a member and records the call with his name and avatar as the calling page knows them.
    /// While a start or an answer is under way or a call exists it only sets the error "Un appel est
    /// déjà en cours." and completes. A failure is kept as the error text and rethrown.
    QCoro::Task<> startCall(qint64 calleeId, QString name, QString avatarUrl);
    /// Answers the current call (nothing without a usable call id) and waits for its audio. A failure
    /// is kept as the error text and rethrown.
    QCoro::Task<> answerCall();
    /// answerCall() for the call bar: its failure shows through `error`.
    Q_INVOKABLE void answer();
    /// Declines the current call (nothing without a usable call id) and forgets it. Never fails.
    Q_INVOKABLE void decline();
    /// Hangs up (the request only with a usable call id) and forgets the call. Never fails.
    Q_INVOKABLE void hangup();
    /// Mutes or unmutes the call's microphone; nothing before the call has its room.
    Q_INVOKABLE void toggleMute();

signals:
    void callChanged();
    void errorChanged();
    void busyChanged();
    void mutedChanged();
    /// Every notification of the call's voice room.
    void voiceChanged();
    /// After every change of the call, the error text, the busy flag or the mute state.
    void changed();

private:
    friend struct DmCallControllerTesting;
    DmCallController();

    /// The one way a site record enters: an "active" record sets up the audio, a "ringing" one
    /// restarts the status watch, an end status tears the call down; the ringtone follows.
    void applyCall(const DmCallRecord &record);
    void clearCall();
    void setError(const QString &error);
    void setBusy(bool busy);
    QCoro::Task<> declineCall();
    QCoro::Task<> hangupCall();
    QCoro::Task<> toggleMuteNow();
    QCoro::Task<> watchTick();
    void startStatusWatch();
    void stopStatusWatch();
    /// Marks a read of the calls under way for as long as the result is kept.
    std::shared_ptr<const bool> readUnderWay();
    QCoro::Task<> ensureMedia();
    QCoro::Task<> teardownMedia();
    void onVoice();
    void syncRingtone();

    WpApiService m_api;
    QTimer *m_pollTimer = nullptr;
    /// Held by every read of the calls from the site under way (a refresh, a watch tick), so
    /// expired when none is: the timers' ticks wait for it rather than pile requests on a slow site.
    std::weak_ptr<const bool> m_readUnderWay;
    QTimer *m_statusTimer = nullptr;
    std::optional<DmCallRecord> m_call;
    QString m_error;
    bool m_busy = false;
    bool m_lastMuted = false;
    std::unique_ptr<DmCallMedia> m_voice;
    std::shared_ptr<SharedOperation> m_mediaSetup; ///< the set-up under way, for m_mediaSetupFor
    qint64 m_mediaSetupFor = 0;
    qint64 m_mediaDoneFor = 0; ///< the call whose room was set up (or failed to be) by this controller
    std::unique_ptr<LoopingSound> m_ringtone;
    bool m_ringtonePlaying = false;
    // Bumped whenever a call begins or ends here; a reply (poll, watch, start, answer) sent under
    // another generation is dropped, so a reply already on its way when the member hung up cannot
    // bring the call back nor open its microphone.
    quint64 m_generation = 0;
};
