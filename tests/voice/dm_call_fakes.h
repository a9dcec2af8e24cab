#pragma once

#include "platform/looping_sound.h"
#include "utils/app_error.h"
#include "voice/dm_call_media.h"

#include <QCoroTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

/// What the call controller did with the audio, across every room and player it made.
struct FakeCallAudio {
    int roomsMade = 0;
    QList<qint64> joins; ///< the call ids of every join asked, in order
    int leaves = 0;
    int disposed = 0;
    int joinDelayMs = 0;  ///< how long a join waits before the room is up
    QString joinFailure;  ///< when set, joins fail with it
    bool micOpen = false; ///< a room is joined and has not left
    bool ringing = false; ///< the looping sound plays
    int ringtoneStarts = 0;
    QString ringtone;
    double volume = 0;
};

/// A call's room that joins after `joinDelayMs` (or fails), leaves at once and follows the mute flag.
class FakeDmCallMedia final : public DmCallMedia {
public:
    explicit FakeDmCallMedia(FakeCallAudio &audio) : m_audio(audio) { ++m_audio.roomsMade; }

    bool joined() const override { return m_joined; }
    qint64 dmCallId() const override { return m_callId; }
    bool muted() const override { return m_muted; }

    QCoro::Task<> joinDmCall(qint64 callId) override {
        const QPointer<FakeDmCallMedia> self = this;
        m_audio.joins.append(callId);
        m_callId = callId;
        const int epoch = m_epoch;
        if (m_audio.joinDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_audio.joinDelayMs));
        if (!self || m_epoch != epoch)
            co_return; // left meanwhile: the join ends without effect
        if (!m_audio.joinFailure.isEmpty()) {
            m_callId = 0;
            throw AppError(m_audio.joinFailure);
        }
        m_joined = true;
        m_audio.micOpen = true;
        emit changed();
    }
    QCoro::Task<> leave() override {
        ++m_epoch;
        ++m_audio.leaves;
        m_joined = false;
        m_callId = 0;
        m_audio.micOpen = false;
        co_return;
    }
    QCoro::Task<> setMuted(bool muted) override {
        m_muted = muted;
        emit changed();
        co_return;
    }
    void dispose() override {
        ++m_epoch;
        ++m_audio.disposed;
        m_audio.micOpen = false;
    }
    /// A notification that changes nothing the controller shows (a level sample).
    void notify() { emit changed(); }

private:
    FakeCallAudio &m_audio;
    bool m_joined = false;
    qint64 m_callId = 0;
    bool m_muted = false;
    int m_epoch = 0;
};

class FakeLoopingSound final : public LoopingSound {
public:
    explicit FakeLoopingSound(FakeCallAudio &audio) : m_audio(audio) {}
    void play(const QString &resource, double volume) override {
        ++m_audio.ringtoneStarts;
        m_audio.ringing = true;
        m_audio.ringtone = resource;
        m_audio.volume = volume;
    }
    void stop() override { m_audio.ringing = false; }

private:
    FakeCallAudio &m_audio;
};
