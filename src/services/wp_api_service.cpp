#include "services/wp_api_service.h"

#include "services/site_errors.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/transfer_limits.h"

#include "utils/html_text.h"

namespace {

/// The longest text of the site's that a failure carries: a whole page is never shown.
constexpr qsizetype kMaxSiteText = 200;

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

/// A server error told apart from a refusal: a failing site has said nothing about the member or
/// the request (a refusal that asks to sign in stays one).
AppError failingUnlessRefused(AppError failure, int status) {
    if (status < 500 || failure.kind() != AppError::Kind::Plain)
        return failure;
    return AppError(failure.message(), AppError::Kind::SiteFailing, failure.siteCode());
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

QCoro::Task<HttpReply> WpApiService::getReply(QUrl uri,
                                              std::optional<std::chrono::steady_clock::time_point> deadline) {
    co_await ensureCookiesLoaded();
    HttpRequest request{"GET", uri, siteHeaders(), {}, HttpRequest::Redirects::SameOrigin};
    request.deadline = deadline;
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    co_return co_await sendJudgingSession(std::move(request));
}

QCoro::Task<QJsonValue> WpApiService::getJson(QUrl uri,
                                              std::optional<std::chrono::steady_clock::time_point> deadline) {
    const HttpReply reply = co_await getReply(uri, deadline);
    if (reply.status == 200)
        co_return decodeReply(reply);
    throw replyFailure(reply);
}

QString WpApiService::restErrorCode(const HttpReply &reply) {
    try {
        const QJsonValue error = Json::decode(jsonBytes(reply));
        return Json::text(error.toObject().value(QStringLiteral("code")));
    } catch (const AppError &) {
        return {};
    }
}

QString WpApiService::siteText(const QString &text) {
    // The site's own words, as one plain line: tags and entities of an HTML message go, and so
    // does whatever runs past a sentence or two.
    QString plain =
        text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')) ? HtmlText::strip(text) : text;
    plain = plain.simplified();
    if (plain.size() > kMaxSiteText)
        plain = plain.left(kMaxSiteText - 1).trimmed() + QChar(0x2026);
    return plain;
}

QString WpApiService::unavailableText(int status) {
    return QStringLiteral("Le site est indisponible (%1). Réessayez plus tard.").arg(status);
}

QString WpApiService::unreadableText() {
    return QStringLiteral("Le site a envoyé une réponse illisible. Réessayez plus tard.");
}

bool WpApiService::isSitesOwnRoute(const QUrl &url) {
    // The site's plugins: the application's routes and the agenda's. WordPress's own routes and
    // every other plugin's speak the site's language, not necessarily the member's.
    const QString path = url.path();
    const QString root = QUrl(origin()).path() + QStringLiteral("/wp-json/");
    return path.startsWith(root + QStringLiteral("zentrovia/")) ||
           path.startsWith(root + QStringLiteral("zentrovia-agenda/"));
}

SiteErrors::Refusal WpApiService::refusalOf(const HttpReply &reply, const QJsonObject &error) {
    return SiteErrors::Refusal{reply.status, Json::text(error.value(QStringLiteral("code"))),
                               isSitesOwnRoute(reply.url), hasWpSession()};
}

std::optional<AppError> WpApiService::knownRefusal(const HttpReply &reply) {
    try {
        return SiteErrors::known(refusalOf(reply, Json::decode(jsonBytes(reply)).toObject()));
    } catch (const AppError &) {
        return std::nullopt;
    }
}

bool WpApiService::isMissingRoute(const std::exception &error) {
    const auto *refusal = dynamic_cast<const AppError *>(&error);
    return refusal && refusal->siteCode() == QLatin1String("rest_no_route");
}

AppError WpApiService::replyFailure(const HttpReply &reply) {
    if (isBlankBody(reply))
        return failingUnlessRefused(SiteErrors::byStatus(refusalOf(reply, {})), reply.status);
    // A site that fails (a PHP fatal, the database down, a proxy in front of it) is not the member's
    // doing, and its page is not for him to read.
    QJsonValue decoded;
    try {
        decoded = Json::decode(jsonBytes(reply));
    } catch (const AppError &) {
        // A page instead of JSON is the site failing, except the server's (or its proxy's) refusal
        // of a body over its limit, which the member can act on.
        if (reply.status == 413)
            return SiteErrors::byStatus(refusalOf(reply, {}));
        return AppError(unavailableText(reply.status), AppError::Kind::SiteFailing);
    }
    const QJsonObject error = decoded.toObject();
    const SiteErrors::Refusal refusal = refusalOf(reply, error);
    if (std::optional<AppError> known = SiteErrors::known(refusal))
        return failingUnlessRefused(*known, reply.status);
    // The site's own routes write their refusals for the member: heard as one plain line. Not the
    // words of WordPress's fatal-error handler, though (English, with markup).
    const QJsonValue message = error.value(QStringLiteral("message"));
    const bool fatal = refusal.code == QLatin1String("internal_server_error");
    if (refusal.sitesOwnRoute && !fatal && decoded.isObject() && !message.isUndefined() &&
        !message.isNull()) {
        const QString text = siteText(Json::textOf(message));
        const bool guestRefused = reply.status == 401 && !refusal.signedIn;
        if (!text.isEmpty())
            return failingUnlessRefused(
                AppError(text, guestRefused ? AppError::Kind::SignInRequired : AppError::Kind::Plain,
                         refusal.code),
                reply.status);
    }
    if (reply.status >= 500)
        return AppError(unavailableText(reply.status), AppError::Kind::SiteFailing, refusal.code);
    return SiteErrors::byStatus(refusal);
}

QJsonValue WpApiService::decodeReply(const HttpReply &reply) {
    try {
        return Json::decode(jsonBytes(reply));
    } catch (const AppError &) {
        // A cache or a firewall answering 200 with its own page.
        throw AppError(unreadableText(), AppError::Kind::SiteFailing);
    }
}

QJsonObject WpApiService::judgeJsonReply(const HttpReply &reply) {
    if (!isSuccess(reply.status))
        throw replyFailure(reply);
    // No content is the one 2xx without a body that a route may mean as done.
    if (reply.status == 204 && isBlankBody(reply))
        return QJsonObject{{QStringLiteral("success"), true}};
    const QJsonValue decoded = decodeReply(reply);
    if (!decoded.isObject())
        throw AppError(unreadableText());
    return decoded.toObject();
}

QCoro::Task<QJsonObject> WpApiService::postJson(QUrl uri, OrderedJsonObject body) {
    co_await ensureCookiesLoaded();
    HeaderList headers{{"content-type", "application/json; charset=utf-8"}};
    headers += siteHeaders();
    HttpRequest request{"POST", uri, headers, body.toJson(), HttpRequest::Redirects::None};
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await sendJudgingSession(std::move(request));
    co_return judgeJsonReply(reply);
}

QCoro::Task<QJsonObject> WpApiService::deleteJson(QUrl uri) {
    co_await ensureCookiesLoaded();
    HttpRequest request{"DELETE", uri, siteHeaders(), {}, HttpRequest::Redirects::None};
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await sendJudgingSession(std::move(request));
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
