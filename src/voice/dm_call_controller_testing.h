#pragma once

#include "voice/dm_call_controller.h"

/// Tests: the controller as at process start, with a poll period of their choosing.
struct DmCallControllerTesting {
    static void reset(std::chrono::milliseconds pollInterval = DmCallController::kPollInterval) {
        DmCallController &controller = DmCallController::instance();
        delete controller.m_pollTimer;
        controller.m_pollTimer = nullptr;
        controller.m_pollInterval = pollInterval;
        controller.m_call.reset();
        controller.m_error.clear();
        controller.m_busy = false;
        ++controller.m_generation;
        emit controller.callChanged();
        emit controller.errorChanged();
        emit controller.busyChanged();
        emit controller.changed();
    }
};
