#include "services/wp_api_service.h"

#include <QRegularExpression>
#include <functional>

// WordPress runs a REST request that carries login cookies as a guest unless it also carries the
// session's nonce in X-WP-Nonce. The nonce belongs to one session: it is kept with the login cookie
// it was fetched for and fetched again once that cookie changes.

namespace {

struct RestNonce {
    QString loginCookie; ///< the login cookie's value the nonce was fetched for
    QByteArray nonce;
};

std::optional<RestNonce> &cachedNonce() {
    static std::optional<RestNonce> nonce;
    return nonce;
}

std::optional<QString> loginCookieValue(const QList<std::pair<QString, QString>> &jar) {
    for (const auto &[name, value] : jar) {
        if (name == QLatin1String("wordpress_logged_in") ||
            name.startsWith(QLatin1String("wordpress_logged_in_")))
            return value;
    }
    return std::nullopt;
}

std::function<void()> &sessionEndedListener() {
    static std::function<void()> listener;
    return listener;
}

// The stored jar goes in the background: the caller's reply does not wait for the keychain.
QCoro::Task<> forgetStoredJar(std::function<QCoro::Task<>()> persist) {
    try {
        co_await persist();
    } catch (...) {
        // A keychain that cannot be written now is written at the next sign-in or sign-out.
    }
}

} // namespace

void WpApiService::setSessionEndedListener(std::function<void()> listener) {
    sessionEndedListener() = std::move(listener);
}

void WpApiService::endSessionEndedBySite() {
    if (!hasWpSession())
        return;
    // The cookies of a session that the site has ended open nothing any more; kept, they would show
    // the member form and fail each request. They go as a sign-out's do.
    clearCookies();
    forgetRestNonce();
    forgetStoredJar([]() -> QCoro::Task<> { co_await persistCookies(); });
    if (sessionEndedListener())
        sessionEndedListener()();
}

void WpApiService::noteSessionAnswer(const HttpReply &reply) {
    if ((reply.status == 401 || reply.status == 403) && hasWpSession() &&
        restErrorCode(reply) == QLatin1String("rest_not_logged_in"))
        endSessionEndedBySite();
}

QCoro::Task<HttpReply> WpApiService::sendJudgingSession(HttpRequest request) {
    const std::optional<QString> session = loginCookieValue(cookieJar());
    const HttpReply reply = co_await send(std::move(request));
    if (session && loginCookieValue(cookieJar()) == session)
        noteSessionAnswer(reply);
    co_return reply;
}

void WpApiService::forgetRestNonce() {
    cachedNonce().reset();
}

QCoro::Task<std::optional<QByteArray>> WpApiService::restNonce(bool refresh, bool judgeSession,
                                                               int *unusableStatus) {
    const std::optional<QString> session = loginCookieValue(cookieJar());
    if (!session) {
        forgetRestNonce();
        co_return std::nullopt;
    }
    if (!refresh && cachedNonce() && cachedNonce()->loginCookie == *session) {
        // A copy: QCoro's promise moves from what co_return names, and the cache must keep its nonce.
        QByteArray nonce = cachedNonce()->nonce;
        co_return nonce;
    }
    forgetRestNonce();

    // Answers the bare nonce to a signed-in member, "0" with a 400 to a guest.
    HttpRequest request{"GET",
                        siteUri(QStringLiteral("/wp-admin/admin-ajax.php"),
                                {{QStringLiteral("action"), QStringLiteral("rest-nonce")}}),
                        siteHeaders(),
                        {},
                        HttpRequest::Redirects::None};
    const HttpReply reply = co_await send(std::move(request));
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{1,64}$"));
    const QByteArray nonce = reply.body.trimmed();
    // "0" is WordPress's answer to a guest: the login cookie sent no longer names a session there
    // (signed out elsewhere, or its remembered time ran out). Anything else (a failing site) is no
    // word on the session.
    const bool guest = nonce == "0" && (reply.status == 200 || reply.status == 400);
    if (guest && judgeSession && loginCookieValue(cookieJar()) == session) {
        endSessionEndedBySite();
        co_return std::nullopt;
    }
    if (reply.status != 200 || !shape.match(QString::fromLatin1(nonce)).hasMatch()) {
        if (unusableStatus && !guest)
            *unusableStatus = reply.status;
        co_return std::nullopt;
    }
    // The jar may have changed while the request ran; the nonce is for the cookie it was sent with.
    cachedNonce() = RestNonce{*session, nonce};
    co_return nonce;
}
