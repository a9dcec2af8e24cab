#pragma once

#include "utils/shared_operation.h"
#include "voice/engine/voice_room_service.h"

#include <QTimer>

/// One join under way. The caller of `join` waits for it; it completes when the transport is up,
/// with the join's failure, or without effect when a leave abandoned it (the steps still running then
/// notice the moved epoch and stop).
struct VoiceRoomService::JoinAttempt {
    JoinAttempt(Room room, bool call, quint64 epoch)
        : room(room), call(call), epoch(epoch), done(SharedOperation::create()) {}

    const Room room;
    const bool call;
    const quint64 epoch;
    /// The join turns other joins away until its transport has cleared `connecting`.
    bool starting = true;
    std::shared_ptr<SharedOperation> done;

    qint64 id() const { return call ? room.callId : room.channelId; }
    WpApiService::VoiceRoomAddress address() const {
        return call ? WpApiService::VoiceRoomAddress::call(id())
                    : WpApiService::VoiceRoomAddress::channel(id());
    }
    bool isFinished() const { return done->isFinished(); }
    void finish(std::exception_ptr failure = nullptr) {
        if (!done->isFinished())
            done->finish(std::move(failure));
    }
    /// Completes it from the event loop: a leave must not run the waiting caller in its middle.
    void finishLater() {
        QTimer::singleShot(0, done.get(), [operation = done] {
            if (!operation->isFinished())
                operation->finish();
        });
    }
    QCoro::Task<> wait() { return done->wait(); }
};
