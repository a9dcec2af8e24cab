/*
 * Puts the single shared call controller back to an idle state by writing its private members
 * directly, and lets a test ask whether the status timer is running. A reset first stores the two
 * periods in the current voice settings, then drops timers, voice object, ringtone and call. The
 * change signals come last, so that a listener reading the controller sees the cleared state
 * throughout.
 */
#pragma once

#include "platform/looping_sound.h"
#include "voice/dm_call_controller.h"
#include "voice/engine/voice_settings.h"

/// Tests: the controller as at process start, with poll and status-watch periods of their choosing
/// (written into the current voice settings; the other settings stay).
struct DmCallControllerTesting {
    // The defaults come from a fresh VoiceSettings, not the current one, so a plain reset() also
    // undoes periods that an earlier test had set.
    static void reset(std::chrono::milliseconds pollInterval = VoiceSettings().callPoll,
                      std::chrono::milliseconds statusWatchInterval = VoiceSettings().callStatusWatch) {
        VoiceSettings settings = VoiceSettings::current();
        settings.callPoll = pollInterval;
        settings.callStatusWatch = statusWatchInterval;
        VoiceSettings::setCurrent(settings);
        DmCallController &controller = DmCallController::instance();
        delete controller.m_pollTimer;
        controller.m_pollTimer = nullptr;
        controller.m_readUnderWay.reset();
        delete controller.m_statusTimer;
        controller.m_statusTimer = nullptr;
        if (controller.m_voice) {
            // Disposing comes first: it ends everything under way, which is what allows the object
            // to be deleted at once.
            controller.m_voice->dispose();
            controller.m_voice.reset();
        }
        controller.m_mediaSetup.reset();
        controller.m_mediaSetupFor = 0;
        controller.m_mediaDoneFor = 0;
        controller.m_lastMuted = false;
        if (controller.m_ringtone)
            controller.m_ringtone->stop();
        controller.m_ringtone.reset();
        controller.m_ringtonePlaying = false;
        controller.m_call.reset();
        controller.m_error.clear();
        controller.m_busy = false;
        ++controller.m_generation;
        emit controller.callChanged();
        emit controller.errorChanged();
        emit controller.busyChanged();
        emit controller.mutedChanged();
        emit controller.changed();
    }
    static bool statusWatchRunning() {
        const DmCallController &controller = DmCallController::instance();
        return controller.m_statusTimer && controller.m_statusTimer->isActive();
    }
};
