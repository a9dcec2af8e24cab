#pragma once

#include "services/wp_api_service.h"

#include <chrono>
#include <functional>

/// Test-only access to the site client's process-wide state and private helpers.
struct WpApiServiceTesting {
    static void setSettings(const QString &origin, const QString &hostOverride = {},
                            const QString &localDevHost = QStringLiteral("zentrovia.local"));
    static void restoreSettings();
    /// Forgets the jar and its loaded mark, as at process start.
    static void resetJar();

    static QList<std::pair<QString, QString>> jar() { return WpApiService::cookieJar(); }
    static void setCookie(const QString &name, const QString &value) { WpApiService::setCookie(name, value); }
    static std::optional<QByteArray> cookieHeader() { return WpApiService::cookieHeader(); }
    static QCoro::Task<> ensureCookiesLoaded() { return WpApiService::ensureCookiesLoaded(); }
    static void saveCookiesFromResponse(const HttpReply &reply) {
        WpApiService::saveCookiesFromResponse(reply);
    }
    static QCoro::Task<> persistCookies() { return WpApiService::persistCookies(); }
    static QCoro::Task<QJsonValue> getJson(QUrl uri) { return WpApiService::getJson(std::move(uri)); }
    static QCoro::Task<QJsonObject> postJson(QUrl uri, OrderedJsonObject body) {
        return WpApiService::postJson(uri, std::move(body));
    }
    static QCoro::Task<int> postForm(QUrl uri, FormFields fields) {
        return WpApiService::postForm(uri, fields);
    }
    static QCoro::Task<QJsonObject> deleteJson(QUrl uri) { return WpApiService::deleteJson(uri); }
    static QCoro::Task<QString> fetchHtml(QUrl uri) { return WpApiService::fetchHtml(uri); }
    static QUrl siteUri(const QString &path, const FormFields &query = {}) {
        return WpApiService::siteUri(path, query);
    }

    /// One request the transport sent (each redirect it followed is one more), with when it left and
    /// when its reply had come (the epoch while it has not).
    struct SentRequest {
        QByteArray method;
        QUrl url;
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::time_point finished;
    };
    /// Logs every request sent from now on into `log`; nullptr stops. The log must outlive the
    /// requests sent meanwhile.
    static void recordRequests(QList<SentRequest> *log);
    /// The round trips a member waited for: the longest chain of logged requests each sent once the
    /// one before it had its reply.
    static int roundTrips(const QList<SentRequest> &log);

    // ---- login, OAuth and logout
    /// The OAuth completion poll's clock: time source, pause between polls and the attempt's length.
    struct OauthClock {
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<QCoro::Task<>(std::chrono::milliseconds)> wait;
        std::chrono::milliseconds pollInterval{2000};
        std::chrono::milliseconds deadline{180000};
    };
    /// Replaces the poll's clock; empty functions keep the real ones.
    static void setOauthClock(OauthClock clock);
    static void resetOauthClock();
    static std::optional<QString> extractLoginNonce(const QString &page) {
        return WpApiService::extractLoginNonce(page);
    }
    // Messenger, upload and voice routes.
    static QString imageExtension(const QString &filePath) { return WpApiService::imageExtension(filePath); }
    static QString messengerExtrasHint(const QString &text) {
        return WpApiService::messengerExtrasHint(text);
    }
};
