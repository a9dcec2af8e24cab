#include "services/wp_api_service.h"

#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/transfer_limits.h"

namespace {

std::optional<QString> jsonMessage(const QString &text) {
    try {
        const QJsonValue decoded = Json::decode(text.toUtf8());
        if (decoded.isObject()) {
            const QJsonValue message = decoded.toObject().value(QStringLiteral("message"));
            if (!message.isUndefined() && !message.isNull())
                return Json::textOf(message);
        }
    } catch (const AppError &) {
    }
    return std::nullopt;
}

} // namespace

// ---- shared state and static helpers ----------------------------------------------------------

QString WpApiService::baseUrl() const {
    return origin() + SiteRoutePrefix::kWp;
}

QUrl WpApiService::siteUri(const QString &path, const FormFields &query) {
    QUrl url(origin() + path);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<QJsonValue> WpApiService::getJson(QUrl uri,
                                              std::optional<std::chrono::steady_clock::time_point> deadline) {
    co_await ensureCookiesLoaded();
    HttpRequest request{"GET", uri, siteHeaders(), {}, HttpRequest::Redirects::SameOrigin};
    request.deadline = deadline;
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await send(std::move(request));
    if (reply.status == 200)
        co_return Json::decode(jsonBytes(reply));
    throw getJsonFailure(reply);
}

QString WpApiService::restErrorCode(const HttpReply &reply) {
    try {
        const QJsonValue error = Json::decode(jsonBytes(reply));
        return Json::text(error.toObject().value(QStringLiteral("code")));
    } catch (const AppError &) {
        return {};
    }
}

AppError WpApiService::getJsonFailure(const HttpReply &reply) {
    return AppError(
        jsonMessage(readBody(reply)).value_or(QStringLiteral("Erreur API WordPress: %1").arg(reply.status)));
}

namespace {

// The shared judgement of _postJson and _deleteJson.
QJsonObject judgeJsonReply(const HttpReply &reply) {
    QJsonValue decoded(QJsonValue::Undefined);
    if (!SiteTransport::isBlankBody(reply))
        decoded = Json::decode(SiteTransport::jsonBytes(reply));
    if (reply.status >= 200 && reply.status <= 299) {
        if (decoded.isObject())
            return decoded.toObject();
        return QJsonObject{{QStringLiteral("success"), true}};
    }
    if (decoded.isObject()) {
        const QJsonValue message = decoded.toObject().value(QStringLiteral("message"));
        if (!message.isUndefined() && !message.isNull())
            throw AppError(Json::textOf(message));
    }
    throw AppError(SiteTransport::readBody(reply));
}

} // namespace

QCoro::Task<QJsonObject> WpApiService::postJson(QUrl uri, OrderedJsonObject body) {
    co_await ensureCookiesLoaded();
    HeaderList headers{{"content-type", "application/json; charset=utf-8"}};
    headers += siteHeaders();
    HttpRequest request{"POST", uri, headers, body.toJson(), HttpRequest::Redirects::None};
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await send(std::move(request));
    co_return judgeJsonReply(reply);
}

QCoro::Task<QJsonObject> WpApiService::deleteJson(QUrl uri) {
    co_await ensureCookiesLoaded();
    HttpRequest request{"DELETE", uri, siteHeaders(), {}, HttpRequest::Redirects::None};
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await send(std::move(request));
    co_return judgeJsonReply(reply);
}

QCoro::Task<int> WpApiService::postForm(QUrl uri, FormFields fields) {
    co_await ensureCookiesLoaded();
    HeaderList headers{{"content-type", "application/x-www-form-urlencoded; charset=utf-8"}};
    headers += siteHeaders();
    HttpRequest request{"POST", uri, headers, encodeForm(fields), HttpRequest::Redirects::None};
    const HttpReply reply = co_await send(std::move(request));
    co_return reply.status;
}

QCoro::Task<QString> WpApiService::fetchHtml(QUrl uri) {
    co_await ensureCookiesLoaded();
    HttpRequest request{"GET", uri, siteHeaders(), {}, HttpRequest::Redirects::SameOrigin};
    const HttpReply reply = co_await send(std::move(request));
    const QString text = readBody(reply);
    if (reply.status >= 200 && reply.status <= 299)
        co_return text;
    throw AppError(QStringLiteral("Erreur HTTP (%1) lors de la récupération HTML").arg(reply.status));
}

// ---- test hooks --------------------------------------------------------------------------------

void WpApiServiceTesting::setSettings(const QString &origin, const QString &hostOverride,
                                      const QString &localDevHost) {
    SiteOrigin::setSettingsForTesting(origin, hostOverride, localDevHost);
}

void WpApiServiceTesting::restoreSettings() {
    SiteOrigin::restoreSettingsForTesting();
}
