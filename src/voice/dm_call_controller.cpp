/*
 * Runs one call at a time from what the site replies. Timers and the member's actions send
 * requests; the records that come back go through applyCall, which sets the watch, the audio and
 * the ringtone, and clearCall undoes them. Other code can run during each co_await, so the reads,
 * the start and the answer note m_generation before their request and drop the reply if it has
 * moved.
 */
#include "voice/dm_call_controller.h"

#include "platform/looping_sound.h"
#include "services/app_activity.h"
#include "services/site_transport.h"
#include "utils/app_error.h"
#include "utils/shared_operation.h"
#include "voice/engine/voice_settings.h"

#include <QPointer>
#include <exception>

namespace {

bool isLive(const QString &status) {
    return status == QLatin1String("ringing") || status == QLatin1String("active");
}

// A status in neither this set nor isLive still becomes the current call in applyCall, but starts
// no ringtone or audio.
bool hasEnded(const QString &status) {
    return status == QLatin1String("ended") || status == QLatin1String("declined") ||
           status == QLatin1String("missed") || status == QLatin1String("cancelled");
}

DmCallMedia::Factory &mediaFactory() {
    static DmCallMedia::Factory factory;
    return factory;
}

} // namespace

DmCallController::DmCallController() {
    // The ringtone depends on the foreground as well as on the call, so a change of either has to
    // run syncRingtone.
    connect(&AppActivity::instance(), &AppActivity::foregroundChanged, this, &DmCallController::syncRingtone);
}

DmCallController &DmCallController::instance() {
    static DmCallController *controller = new DmCallController;
    return *controller;
}

DmCallController *DmCallController::create(QQmlEngine *, QJSEngine *) {
    DmCallController *controller = &instance();
    // The QML engine would otherwise own the singleton and delete it with itself, while instance()
    // goes on handing out the same pointer.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void DmCallController::setMediaFactory(DmCallMedia::Factory factory) {
    mediaFactory() = std::move(factory);
}

QString DmCallController::peerLabel(qint64 myUserId) const {
    return m_call ? m_call->peerLabel(myUserId) : tr("Appel");
}

QString DmCallController::peerAvatar(qint64 myUserId) const {
    return m_call ? m_call->peerAvatar(myUserId) : QString();
}

void DmCallController::ensurePolling() {
    // The ringtone's player is made with the watch, not at the first ring: its sound output starts
    // in the background meanwhile, and a first call rings at once.
    if (!m_ringtone)
        m_ringtone = LoopingSound::create();
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(VoiceSettings::current().callPoll);
        connect(m_pollTimer, &QTimer::timeout, this, [this] {
            // Without a login there is no call to find, and an idle window stays asleep. A read
            // still waiting for a slow site brings the answer: no second request piles on it.
            if (AppActivity::instance().foreground() && SiteTransport::hasWpSession() &&
                m_readUnderWay.expired())
                refreshIncoming();
        });
        m_pollTimer->start();
    }
    // The foreground, login and pending-read checks hold back the timer's ticks only; this direct
    // refresh runs without them.
    refreshIncoming();
}

// The controller lives for the whole process: `this` outlives every request.
QCoro::Task<> DmCallController::refreshIncoming() {
    // An answer stays busy while its audio is being joined; the call is already active then, and
    // this refresh leaves it alone.
    if (m_busy && status() == QLatin1String("active"))
        co_return;
    // The coroutine holds this token until it ends, by whichever path, and so keeps the timers'
    // ticks from sending another read.
    const std::shared_ptr<const bool> reading = readUnderWay();
    const quint64 generation = m_generation;
    const WpApiService api = m_api;
    try {
        if (m_call && isLive(m_call->status())) {
            const qint64 id = m_call->id();
            if (id > 0) {
                const QJsonObject reply = co_await api.fetchDmCall(id);
                const QJsonValue call = reply.value(QStringLiteral("call"));
                if (call.isObject() && generation == m_generation)
                    applyCall(DmCallRecord(call.toObject()));
            }
            // While a call is live no other one is looked for, even when its id is unusable or the
            // reply held no call.
            co_return;
        }
        const QList<DmCallRecord> incoming = co_await api.fetchIncomingDmCalls();
        if (generation != m_generation)
            co_return;
        if (!incoming.isEmpty()) {
            applyCall(incoming.first());
            co_return;
        }
        const std::optional<DmCallRecord> active = co_await api.fetchActiveDmCall();
        if (active && generation == m_generation)
            applyCall(*active);
    } catch (...) {
        // A failed refresh changes nothing; the next tick tries again.
    }
}

// The texts are taken by value because they are used after the co_await, when the caller's own
// strings may be gone.
QCoro::Task<> DmCallController::startCall(qint64 calleeId, QString name, QString avatarUrl) {
    if (m_busy || m_call) {
        setError(tr("Un appel est déjà en cours."));
        co_return;
    }
    // Set before the first wait, so a second start made meanwhile is refused by the test above.
    setBusy(true);
    setError(QString());
    const quint64 generation = m_generation;
    const WpApiService api = m_api;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await api.startDmCall(calleeId);
        const QJsonValue call = reply.value(QStringLiteral("call"));
        if (!call.isObject())
            throw AppError(tr("Réponse appel invalide."));
        // Another call that began meanwhile (an incoming one the poll found) keeps the bar.
        if (generation == m_generation) {
            applyCall(DmCallRecord(call.toObject()).withLocalPeer(name, avatarUrl));
            // An end status in the reply leaves no call, and then there is nothing to watch.
            if (m_call)
                startStatusWatch();
        }
    } catch (const std::exception &error) {
        // Kept and rethrown only after the busy flag is cleared, so a caller handling the failure
        // finds the controller ready again.
        failure = std::current_exception();
        setError(errorDisplay(error));
    }
    setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
}

void DmCallController::answer() {
    // The controller is a parameter, not a capture: parameters are copied into the coroutine,
    // while captures would die with this temporary lambda at the first suspension.
    [](DmCallController *self) -> QCoro::Task<> {
        try {
            co_await self->answerCall();
        } catch (...) {
            // The bar shows the failure through `error`.
        }
    }(this);
}

QCoro::Task<> DmCallController::answerCall() {
    const qint64 id = m_call ? m_call->id() : 0;
    if (id < 1)
        co_return;
    setBusy(true);
    setError(QString());
    const quint64 generation = m_generation;
    const WpApiService api = m_api;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await api.answerDmCall(id);
        const QJsonValue call = reply.value(QStringLiteral("call"));
        if (call.isObject() && generation == m_generation)
            applyCall(DmCallRecord(call.toObject()));
        // When the record has just turned active, applyCall has already begun the set-up, and this
        // call waits for that one. The busy flag thus lasts until the join ends. A failed join
        // sets the error text in ensureMedia and is not rethrown from there.
        if (generation == m_generation)
            co_await ensureMedia();
    } catch (const std::exception &error) {
        failure = std::current_exception();
        setError(errorDisplay(error));
    }
    setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
}

void DmCallController::decline() {
    // The coroutine starts at once and runs on although its task is dropped here.
    declineCall();
}

void DmCallController::hangup() {
    hangupCall();
}

void DmCallController::toggleMute() {
    toggleMuteNow();
}

QCoro::Task<> DmCallController::declineCall() {
    const qint64 id = m_call ? m_call->id() : 0;
    if (id < 1)
        co_return;
    // Raised before the request, so reads already on their way go stale at once: a watch tick sent
    // under generation 4 that still says "ringing" is dropped when it returns under 5.
    ++m_generation;
    const WpApiService api = m_api;
    try {
        co_await api.declineDmCall(id);
    } catch (...) {
        // Declined or not on the site, the member is done with this call.
    }
    // Another call may have become current during the wait; only the declined one is cleared.
    if (m_call && m_call->id() == id)
        clearCall();
}

QCoro::Task<> DmCallController::hangupCall() {
    const qint64 id = m_call ? m_call->id() : 0;
    ++m_generation;
    if (id > 0) {
        const WpApiService api = m_api;
        try {
            co_await api.hangupDmCall(id);
        } catch (...) {
            // As for a decline: the local call ends whatever the site answered.
        }
        // A different call that arrived during the wait stays. If the call is already gone,
        // clearCall runs again but emits no call signal.
        if (m_call && m_call->id() != id)
            co_return;
    }
    clearCall();
}

QCoro::Task<> DmCallController::toggleMuteNow() {
    if (!m_voice)
        co_return;
    const QPointer<DmCallMedia> voice = m_voice.get();
    const bool mute = !voice->muted();
    co_await voice->setMuted(mute);
    // The room may have been torn down during the wait, so onVoice asks muted(), which copes with
    // a null m_voice, rather than the local pointer.
    onVoice();
    emit changed();
}

void DmCallController::applyCall(const DmCallRecord &record) {
    // Read before m_call is replaced; afterwards the change to "active" could no longer be seen.
    const QString previous = status();
    const QString next = record.status();
    if (hasEnded(next)) {
        if (m_call)
            clearCall();
        return;
    }
    // A new id makes replies meant for the earlier call stale. The same id with a new status keeps
    // the generation, so answerCall can go on to its audio after applying the reply.
    if (!m_call || m_call->id() != record.id())
        ++m_generation;
    // Each ringing record starts the interval over; an active one leaves a running watch as it is.
    if (next == QLatin1String("ringing"))
        startStatusWatch();
    if (!m_call || *m_call != record) {
        m_call = record;
        emit callChanged();
        emit changed();
    }
    // Only the change to active starts the audio, not each later active reply. It must follow the
    // assignment above, since ensureMedia reads m_call.
    if (next == QLatin1String("active") && previous != QLatin1String("active"))
        ensureMedia();
    syncRingtone();
}

void DmCallController::clearCall() {
    ++m_generation;
    stopStatusWatch();
    // This runs as far as its wait for the room to leave, so m_voice is already null when
    // callChanged goes out below.
    teardownMedia();
    const bool had = m_call.has_value();
    m_call.reset();
    // Must come after the reset, because syncRingtone decides from status().
    syncRingtone();
    if (had) {
        emit callChanged();
        emit changed();
    }
}

void DmCallController::startStatusWatch() {
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        connect(m_statusTimer, &QTimer::timeout, this, [this] {
            if (AppActivity::instance().foreground() && m_readUnderWay.expired())
                watchTick();
        });
    }
    m_statusTimer->setInterval(VoiceSettings::current().callStatusWatch);
    m_statusTimer->start(); // a running watch starts over
}

void DmCallController::stopStatusWatch() {
    if (m_statusTimer)
        m_statusTimer->stop();
}

// Reads only the current call, by id, and never looks for another. When the reply carries an end
// status, applyCall clears the call and that stops the watch.
QCoro::Task<> DmCallController::watchTick() {
    const qint64 id = m_call ? m_call->id() : 0;
    if (id < 1)
        co_return;
    const std::shared_ptr<const bool> reading = readUnderWay();
    const quint64 generation = m_generation;
    const WpApiService api = m_api;
    try {
        const QJsonObject reply = co_await api.fetchDmCall(id);
        const QJsonValue call = reply.value(QStringLiteral("call"));
        if (call.isObject() && generation == m_generation)
            applyCall(DmCallRecord(call.toObject()));
    } catch (...) {
        // The next tick asks again.
    }
}

std::shared_ptr<const bool> DmCallController::readUnderWay() {
    // Overlapping reads share one token, so with a refresh and a watch tick both waiting it
    // expires only when the later of the two ends.
    std::shared_ptr<const bool> reading = m_readUnderWay.lock();
    if (!reading) {
        reading = std::make_shared<const bool>(true);
        m_readUnderWay = reading;
    }
    return reading;
}

QCoro::Task<> DmCallController::ensureMedia() {
    const qint64 id = m_call ? m_call->id() : 0;
    if (id < 1 || status() != QLatin1String("active"))
        co_return;
    if (m_mediaSetup && m_mediaSetupFor == id) {
        // One call, one set-up: wait for the one under way.
        const std::shared_ptr<SharedOperation> running = m_mediaSetup;
        // The local pointer keeps the operation alive if teardownMedia resets m_mediaSetup during
        // the wait.
        co_await running->wait();
        co_return;
    }
    // One call, one set-up: a failed one is not tried again by itself.
    if (m_mediaDoneFor == id)
        co_return;
    if (!m_voice) {
        if (!mediaFactory())
            co_return; // no voice-room engine in this program: the call carries no audio
        m_voice = mediaFactory()(m_api);
        if (!m_voice)
            co_return;
        // Taken before connecting, so the first notification counts as a mute change only if the
        // state really differs from the room's initial one.
        m_lastMuted = m_voice->muted();
        connect(m_voice.get(), &DmCallMedia::changed, this, &DmCallController::onVoice);
    }
    const QPointer<DmCallMedia> voice = m_voice.get();
    const std::shared_ptr<SharedOperation> setup = SharedOperation::create();
    // All three are set before the join is awaited: a caller arriving during it finds the set-up
    // to wait for, and one arriving later stops at m_mediaDoneFor.
    m_mediaSetup = setup;
    m_mediaSetupFor = id;
    m_mediaDoneFor = id;
    try {
        co_await voice->joinDmCall(id);
    } catch (const std::exception &error) {
        // The room left itself silently; the call stays and can be hung up.
        if (voice && voice == m_voice.get())
            setError(errorDisplay(error));
    }
    // A teardown or another call's set-up may have replaced these during the join, so only this
    // set-up's own entry is removed.
    if (m_mediaSetup == setup) {
        m_mediaSetup.reset();
        m_mediaSetupFor = 0;
    }
    // Outside the test above, because waiters hold the operation themselves and need releasing
    // even after a teardown.
    setup->finish();
}

QCoro::Task<> DmCallController::teardownMedia() {
    m_mediaSetup.reset();
    m_mediaSetupFor = 0;
    m_mediaDoneFor = 0;
    // Moved out before any signal, so listeners already see no room and a new call can make its
    // own while this one leaves.
    std::unique_ptr<DmCallMedia> voice = std::move(m_voice);
    if (!voice)
        co_return;
    // From here the leaving room's notifications no longer reach onVoice, which would report them
    // as the current room's.
    disconnect(voice.get(), nullptr, this, nullptr);
    if (m_lastMuted) {
        m_lastMuted = false;
        emit mutedChanged();
        emit changed();
    }
    emit voiceChanged();
    // The room is disposed after its silent leave; a join still under way ends with it.
    DmCallMedia *room = voice.release();
    // Ownership now rests with this coroutine; the guard turns null if the room is destroyed
    // during the leave.
    const QPointer<DmCallMedia> guard = room;
    co_await room->leave();
    if (guard) {
        guard->dispose();
        guard->deleteLater();
    }
}

void DmCallController::onVoice() {
    emit voiceChanged();
    const bool nowMuted = muted();
    if (nowMuted != m_lastMuted) {
        m_lastMuted = nowMuted;
        emit mutedChanged();
        emit changed();
    }
}

// Compares what should sound with what does, so it can be called after any change and repeats do
// nothing. Ringing counts in both directions, for the caller as for the called.
void DmCallController::syncRingtone() {
    const bool wanted = status() == QLatin1String("ringing") && AppActivity::instance().foreground();
    if (wanted && !m_ringtonePlaying) {
        if (!m_ringtone)
            m_ringtone = LoopingSound::create();
        if (!m_ringtone)
            return; // no sound output in this program
        m_ringtonePlaying = true;
        m_ringtone->play(kRingtone, kRingtoneVolume);
    } else if (!wanted && m_ringtonePlaying) {
        m_ringtonePlaying = false;
        m_ringtone->stop();
    }
}

void DmCallController::setError(const QString &error) {
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
    // Sent even when the text is the same, unlike setBusy, which stays silent on a repeat.
    emit changed();
}

void DmCallController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit changed();
}
