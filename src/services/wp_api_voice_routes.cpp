// Voice rooms of channels and calls, and the one-to-one call protocol.

#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <QJsonArray>

namespace {

using SiteRoutePrefix::kMessenger;

QString dmCallsPath() {
    return kMessenger + QStringLiteral("/dm-calls");
}
// The id goes in as plain decimal digits: call 42 gives the messenger prefix plus /dm-calls/42.
// The step paths and the voice paths of calls are built on this one.
QString dmCallPath(qint64 callId) {
    return dmCallsPath() + QLatin1Char('/') + QString::number(callId);
}
// The step is appended without escaping, so it must be a plain ASCII path segment; the callers
// pass literals such as "answer".
QString dmCallStepPath(qint64 callId, const char *step) {
    return dmCallPath(callId) + QLatin1Char('/') + QLatin1String(step);
}
// The address holds one id whose meaning depends on isCall(): id 7 with the step "join" gives
// /dm-calls/7/voice/join for a call and /channels/7/voice/join for a channel, both after the
// messenger prefix. The five voice routes below all build their path here, so a change reaches
// both kinds of room.
QString voicePath(const WpApiService::VoiceRoomAddress &room, const char *step) {
    const QString base =
        room.isCall() ? dmCallPath(room.id) : kMessenger + QStringLiteral("/channels/%1").arg(room.id);
    return base + QStringLiteral("/voice/") + QLatin1String(step);
}

OrderedJsonObject heartbeatBody(const WpApiService::VoiceHeartbeat &state) {
    return OrderedJsonObject{{QStringLiteral("muted"), state.muted},
                             {QStringLiteral("speaking"), state.speaking},
                             {QStringLiteral("audio_level"), state.audioLevel}};
}

// The payload is nested whole under its own key and not inspected, so a "type" field inside it
// cannot collide with the outer one.
OrderedJsonObject signalBody(qint64 toUserId, const QString &type, const QJsonObject &payload) {
    return OrderedJsonObject{{QStringLiteral("to_user_id"), toUserId},
                             {QStringLiteral("type"), type},
                             {QStringLiteral("payload"), payload}};
}

} // namespace

// ---- voice rooms of channels and calls -----------------------------------------------------------

QCoro::Task<QJsonObject> WpApiService::joinVoice(VoiceRoomAddress room, bool muted) const {
    OrderedJsonObject body{{QStringLiteral("muted"), muted}};
    co_return co_await postJson(siteUri(voicePath(room, "join")), std::move(body));
}

QCoro::Task<> WpApiService::leaveVoice(VoiceRoomAddress room) const {
    OrderedJsonObject body;
    // The reply object is dropped but still awaited: the task ends only once the post has ended,
    // and an exception from it reaches whoever awaits this task.
    co_await postJson(siteUri(voicePath(room, "leave")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::heartbeatVoice(VoiceRoomAddress room, VoiceHeartbeat state) const {
    OrderedJsonObject body = heartbeatBody(state);
    co_return co_await postJson(siteUri(voicePath(room, "heartbeat")), std::move(body));
}

QCoro::Task<> WpApiService::sendVoiceSignal(VoiceRoomAddress room, qint64 toUserId, QString type,
                                            QJsonObject payload) const {
    OrderedJsonObject body = signalBody(toUserId, type, payload);
    co_await postJson(siteUri(voicePath(room, "signal")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::pollVoiceSignals(VoiceRoomAddress room) const {
    const QJsonValue reply = co_await getJson(siteUri(voicePath(room, "signals")));
    // The room is read again after the suspension to choose the error text. It is a by-value
    // parameter, so the coroutine holds its own copy; a reference to the caller's object could be
    // dangling by now.
    co_return Json::requireObject(reply, room.isCall() ? QStringLiteral("Format signaux appel invalide.")
                                                       : QStringLiteral("Format signaux vocaux invalide."));
}

// ---- one-to-one calls --------------------------------------------------------------------------

QCoro::Task<QJsonObject> WpApiService::startDmCall(qint64 calleeId) const {
    OrderedJsonObject body{{QStringLiteral("callee_id"), calleeId}};
    co_return co_await postJson(siteUri(dmCallsPath()), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::fetchDmCall(qint64 callId) const {
    const QJsonValue reply = co_await getJson(siteUri(dmCallPath(callId)));
    co_return Json::requireObject(reply, QStringLiteral("Format appel invalide."));
}

QCoro::Task<std::optional<DmCallRecord>> WpApiService::fetchActiveDmCall() const {
    const QJsonValue reply = co_await getJson(siteUri(dmCallsPath() + QStringLiteral("/active")));
    const QJsonValue call = Json::requireObject(reply, QStringLiteral("Format appel actif invalide."))
                                .value(QStringLiteral("call"));
    // Having no active call is a normal answer, not a malformed one: a "call" that is missing,
    // null or of another type gives nullopt. Only the outer reply has to be an object.
    if (!call.isObject())
        co_return std::nullopt;
    co_return DmCallRecord(call.toObject());
}

QCoro::Task<QList<DmCallRecord>> WpApiService::fetchIncomingDmCalls() const {
    const QJsonValue reply = co_await getJson(siteUri(dmCallsPath() + QStringLiteral("/incoming")));
    const QJsonValue calls = Json::requireObject(reply, QStringLiteral("Format appels entrants invalide."))
                                 .value(QStringLiteral("calls"));
    QList<DmCallRecord> records;
    // toArray() gives an empty array when "calls" is missing or is not an array, so the result is
    // then an empty list. Entries that are not objects are skipped and the order is kept: an
    // object, a null and an object give two records.
    for (const QJsonValue &entry : calls.toArray()) {
        if (entry.isObject())
            records.append(DmCallRecord(entry.toObject()));
    }
    co_return records;
}

// Answering, declining and hanging up differ only in the last path segment. Each posts an empty
// object and returns the reply as raw JSON, where the active and incoming routes build
// DmCallRecord values.
QCoro::Task<QJsonObject> WpApiService::answerDmCall(qint64 callId) const {
    OrderedJsonObject body;
    co_return co_await postJson(siteUri(dmCallStepPath(callId, "answer")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::declineDmCall(qint64 callId) const {
    OrderedJsonObject body;
    co_return co_await postJson(siteUri(dmCallStepPath(callId, "decline")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::hangupDmCall(qint64 callId) const {
    OrderedJsonObject body;
    co_return co_await postJson(siteUri(dmCallStepPath(callId, "hangup")), std::move(body));
}
