// Voice rooms of channels and calls, and the one-to-one call protocol.

#include "services/site_route_prefixes.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <QJsonArray>

namespace {

using SiteRoutePrefix::kMessenger;

QString channelVoicePath(qint64 channelId, const char *step) {
    return kMessenger + QStringLiteral("/channels/%1/voice/").arg(channelId) + QLatin1String(step);
}
QString dmCallsPath() {
    return kMessenger + QStringLiteral("/dm-calls");
}
QString dmCallPath(qint64 callId) {
    return dmCallsPath() + QLatin1Char('/') + QString::number(callId);
}
QString dmCallStepPath(qint64 callId, const char *step) {
    return dmCallPath(callId) + QLatin1Char('/') + QLatin1String(step);
}
QString dmCallVoicePath(qint64 callId, const char *step) {
    return dmCallPath(callId) + QStringLiteral("/voice/") + QLatin1String(step);
}

OrderedJsonObject heartbeatBody(const WpApiService::VoiceHeartbeat &state) {
    return OrderedJsonObject{{QStringLiteral("muted"), state.muted},
                             {QStringLiteral("speaking"), state.speaking},
                             {QStringLiteral("audio_level"), state.audioLevel}};
}

OrderedJsonObject signalBody(qint64 toUserId, const QString &type, const QJsonObject &payload) {
    return OrderedJsonObject{{QStringLiteral("to_user_id"), toUserId},
                             {QStringLiteral("type"), type},
                             {QStringLiteral("payload"), payload}};
}

} // namespace

// ---- channel voice rooms -----------------------------------------------------------------------

QCoro::Task<QJsonObject> WpApiService::joinMessengerVoice(qint64 channelId, bool muted) const {
    OrderedJsonObject body{{QStringLiteral("muted"), muted}};
    co_return co_await postJson(siteUri(channelVoicePath(channelId, "join")), std::move(body));
}

QCoro::Task<> WpApiService::leaveMessengerVoice(qint64 channelId) const {
    OrderedJsonObject body;
    co_await postJson(siteUri(channelVoicePath(channelId, "leave")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::heartbeatMessengerVoice(qint64 channelId, VoiceHeartbeat state) const {
    OrderedJsonObject body = heartbeatBody(state);
    co_return co_await postJson(siteUri(channelVoicePath(channelId, "heartbeat")), std::move(body));
}

QCoro::Task<> WpApiService::sendMessengerVoiceSignal(qint64 channelId, qint64 toUserId, QString type,
                                                     QJsonObject payload) const {
    OrderedJsonObject body = signalBody(toUserId, type, payload);
    co_await postJson(siteUri(channelVoicePath(channelId, "signal")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::pollMessengerVoiceSignals(qint64 channelId) const {
    const QJsonValue reply = co_await getJson(siteUri(channelVoicePath(channelId, "signals")));
    co_return Json::requireObject(reply, QStringLiteral("Format signaux vocaux invalide."));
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
    if (!call.isObject())
        co_return std::nullopt;
    co_return DmCallRecord(call.toObject());
}

QCoro::Task<QList<DmCallRecord>> WpApiService::fetchIncomingDmCalls() const {
    const QJsonValue reply = co_await getJson(siteUri(dmCallsPath() + QStringLiteral("/incoming")));
    const QJsonValue calls = Json::requireObject(reply, QStringLiteral("Format appels entrants invalide."))
                                 .value(QStringLiteral("calls"));
    QList<DmCallRecord> records;
    for (const QJsonValue &entry : calls.toArray()) {
        if (entry.isObject())
            records.append(DmCallRecord(entry.toObject()));
    }
    co_return records;
}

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

// ---- call voice rooms --------------------------------------------------------------------------

QCoro::Task<QJsonObject> WpApiService::joinDmCallVoice(qint64 callId, bool muted) const {
    OrderedJsonObject body{{QStringLiteral("muted"), muted}};
    co_return co_await postJson(siteUri(dmCallVoicePath(callId, "join")), std::move(body));
}

QCoro::Task<> WpApiService::leaveDmCallVoice(qint64 callId) const {
    OrderedJsonObject body;
    co_await postJson(siteUri(dmCallVoicePath(callId, "leave")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::heartbeatDmCallVoice(qint64 callId, VoiceHeartbeat state) const {
    OrderedJsonObject body = heartbeatBody(state);
    co_return co_await postJson(siteUri(dmCallVoicePath(callId, "heartbeat")), std::move(body));
}

QCoro::Task<> WpApiService::sendDmCallVoiceSignal(qint64 callId, qint64 toUserId, QString type,
                                                  QJsonObject payload) const {
    OrderedJsonObject body = signalBody(toUserId, type, payload);
    co_await postJson(siteUri(dmCallVoicePath(callId, "signal")), std::move(body));
}

QCoro::Task<QJsonObject> WpApiService::pollDmCallVoiceSignals(qint64 callId) const {
    const QJsonValue reply = co_await getJson(siteUri(dmCallVoicePath(callId, "signals")));
    co_return Json::requireObject(reply, QStringLiteral("Format signaux appel invalide."));
}
