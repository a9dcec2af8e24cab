// The media-server transport of channel rooms whose join reply names a LiveKit room. The room client
// is not part of this engine yet: such a join fails with a clear text instead of sitting alone in a
// mesh that nobody else in that room uses.

#include "utils/app_error.h"
#include "voice/engine/voice_join_attempt.h"
#include "voice/engine/voice_room_service.h"

QCoro::Task<> VoiceRoomService::joinLiveKit(std::shared_ptr<JoinAttempt>, QJsonObject, QJsonObject,
                                            QJsonObject) {
    throw AppError(QStringLiteral("Les salons vocaux LiveKit ne sont pas encore pris en charge."));
    co_return;
}
