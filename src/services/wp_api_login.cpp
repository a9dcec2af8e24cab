#include "services/wp_api_service.h"

#include "services/site_errors.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "utils/app_error.h"
#include "utils/set_cookie.h"
#include "utils/transfer_limits.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

using Clock = std::chrono::steady_clock;
using OauthClock = WpApiServiceTesting::OauthClock;

OauthClock &oauthClock() {
    static OauthClock clock;
    return clock;
}

Clock::time_point oauthNow() {
    const OauthClock &clock = oauthClock();
    return clock.now ? clock.now() : Clock::now();
}

QCoro::Task<> oauthWait(std::chrono::milliseconds interval) {
    const OauthClock &clock = oauthClock();
    if (clock.wait)
        co_await clock.wait(interval);
    else
        co_await QCoro::sleepFor(interval);
}

const QByteArray kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

/// What the replies of one sign-in attempt put into the jar. Cookies that were already in the jar,
/// or that an earlier route left there, say nothing about this attempt.
struct BroughtCookies {
    bool any = false;
    bool loginCookie = false;

    void add(const HttpReply &reply) {
        for (const QByteArray &line : reply.headerValues("set-cookie")) {
            // A wrong password may be answered by clearing the login cookie ("+" or "deleted",
            // expired): that is no cookie brought, let alone a sign-in.
            const std::optional<SetCookieLine> cookie = SetCookieLine::parse(line);
            if (!cookie || !cookie->carriesValue())
                continue;
            any = true;
            if (cookie->name == QLatin1String("wordpress_logged_in") ||
                cookie->name.startsWith(QLatin1String("wordpress_logged_in_")))
                loginCookie = true;
        }
    }
};

bool isSameOrigin(const QUrl &a, const QUrl &b) {
    const auto defaultPort = [](const QUrl &url) {
        return url.scheme() == QLatin1String("https") ? 443 : 80;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

} // namespace

// ---- addresses ---------------------------------------------------------------------------------

QUrl WpApiService::mobileLoginUri() {
    return siteUri(SiteRoutePrefix::kMobile + QStringLiteral("/login"));
}
QUrl WpApiService::adminPostUri() {
    return siteUri(QStringLiteral("/wp-admin/admin-post.php"));
}
QUrl WpApiService::wpLoginUri() {
    return siteUri(QStringLiteral("/wp-login.php"));
}
QUrl WpApiService::mobileOauthProvidersUri() {
    return siteUri(SiteRoutePrefix::kMobile + QStringLiteral("/oauth/providers"));
}
QUrl WpApiService::mobileOauthStartUri() {
    return siteUri(SiteRoutePrefix::kMobile + QStringLiteral("/oauth/start"));
}

// ---- password login ----------------------------------------------------------------------------

QCoro::Task<bool> WpApiService::loginMember(QString username, QString password, bool remember) const {
    const SignInAttempt attempt = co_await attemptSignIn(username, password, remember, false);
    co_return attempt.signedIn;
}

QCoro::Task<std::optional<MemberProfileRecord>> WpApiService::signInMember(QString username, QString password,
                                                                           bool remember) const {
    SignInAttempt attempt = co_await attemptSignIn(username, password, remember, true);
    if (!attempt.signedIn)
        co_return std::nullopt;
    co_return std::move(attempt.profile);
}

QCoro::Task<WpApiService::SignInAttempt> WpApiService::attemptSignIn(QString username, QString password,
                                                                     bool remember, bool readProfile) {
    // A failed attempt takes back what it did to the jar: WordPress may set working login cookies on
    // a reply that the client judges a failure (a sign-in without its test cookie), and an "Échec"
    // must not leave a session behind.
    try {
        co_await ensureCookiesLoaded();
    } catch (const AppError &) {
        // The routes that send the jar try the load again and report its failure.
    }
    const QList<std::pair<QString, QString>> before = cookieJar();
    SignInAttempt attempt;
    try {
        attempt.signedIn = co_await loginOverRoutes(username, password, remember, &attempt);
        // Who signed in is read once, here, for the session too: a site that took the password but
        // cannot say who it was is a failing site, not a wrong password.
        if (attempt.signedIn && readProfile && !attempt.profile) {
            attempt.profile = co_await signedInProfile(attempt.siteRoutes);
            attempt.signedIn = attempt.profile.has_value();
        }
    } catch (...) {
        undoFailedAttempt(before);
        throw;
    }
    if (!attempt.signedIn) {
        undoFailedAttempt(before);
        co_return attempt;
    }
    if (remember)
        co_await persistCookies();
    co_return attempt;
}

void WpApiService::undoFailedAttempt(const QList<std::pair<QString, QString>> &before) {
    // The cookies the attempt added go and the values it replaced come back; a cookie that the site
    // cleared meanwhile stays cleared.
    QList<std::pair<QString, QString>> kept;
    for (const auto &[name, value] : cookieJar()) {
        const auto old =
            std::find_if(before.begin(), before.end(), [&](const auto &e) { return e.first == name; });
        if (old != before.end())
            kept.append(*old);
    }
    cookieJar() = std::move(kept);
}

QCoro::Task<std::optional<QString>> WpApiService::pageLoginNonce(QUrl page) {
    try {
        co_return extractLoginNonce(co_await fetchHtml(page));
    } catch (const AppError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> WpApiService::loginOverRoutes(QString username, QString password, bool remember,
                                                SignInAttempt *attempt) {
    // The member form needs the nonce that the site prints into its pages. The home page is read
    // while the mobile route answers, so that a site without that route (plain WordPress) does not
    // wait for the one and then the other; the member area is asked only when the home page has
    // none.
    QCoro::Task<std::optional<QString>> homeNonce = pageLoginNonce(siteUri(QStringLiteral("/")));
    const bool mobile = co_await loginViaMobileEndpoint(username, password, remember, attempt);
    std::optional<QString> nonce = co_await std::move(homeNonce);
    if (mobile)
        co_return true;
    if (!nonce) {
        const QUrl memberArea = siteUri(QStringLiteral("/espace-membre"),
                                        {{QStringLiteral("member_action"), QStringLiteral("login")}});
        nonce = co_await pageLoginNonce(memberArea);
    }
    if (!nonce)
        co_return co_await loginViaWpLogin(username, password, remember, attempt);
    co_return co_await loginViaMemberForm(username, password, remember, *nonce, attempt);
}

QCoro::Task<std::optional<MemberProfileRecord>> WpApiService::signedInProfile(bool siteRoutes) {
    // Not judged as a session answer: a refusal here is this sign-in's, not the end of a session.
    if (siteRoutes) {
        HttpRequest request{"GET", mobileProfileUri(), siteHeaders(), {}, HttpRequest::Redirects::SameOrigin};
        request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
        const HttpReply reply = co_await send(std::move(request));
        const bool missing = reply.status == 404 && restErrorCode(reply) == QLatin1String("rest_no_route");
        if (!missing) {
            if (reply.status == 401 || reply.status == 403)
                co_return std::nullopt;
            try {
                if (reply.status == 200) {
                    const QJsonObject object =
                        Json::requireObject(decodeReply(reply), QStringLiteral("Format profil invalide."));
                    co_return MemberProfileRecord::fromJson(Json::requireObject(
                        object.value(QStringLiteral("profile")), QStringLiteral("Profil introuvable.")));
                }
            } catch (const AppError &) {
            }
            throw AppError(SiteErrors::acceptedButFailingText(reply.status));
        }
    }
    // A site without the member route is plain WordPress: it knows its members itself.
    int unusable = 0;
    const std::optional<QByteArray> nonce = co_await restNonce(true, false, &unusable);
    if (!nonce) {
        if (unusable != 0)
            throw AppError(SiteErrors::acceptedButFailingText(unusable));
        co_return std::nullopt;
    }
    HeaderList headers = siteHeaders();
    headers.append({"x-wp-nonce", *nonce});
    HttpRequest request{"GET",
                        siteUri(SiteRoutePrefix::kWp + QStringLiteral("/users/me"),
                                {{QStringLiteral("context"), QStringLiteral("edit")}}),
                        headers,
                        {},
                        HttpRequest::Redirects::SameOrigin};
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
    const HttpReply reply = co_await send(std::move(request));
    if (reply.status == 401 || reply.status == 403)
        co_return std::nullopt;
    try {
        if (reply.status == 200) {
            const QJsonObject user =
                Json::requireObject(decodeReply(reply), QStringLiteral("Format profil invalide."));
            if (jsonInt(user.value(QStringLiteral("id"))) > 0)
                co_return profileOfCoreUser(user);
        }
    } catch (const AppError &) {
    }
    throw AppError(SiteErrors::acceptedButFailingText(reply.status));
}

QCoro::Task<bool> WpApiService::confirmedWithoutLoginCookie(SignInAttempt *attempt) {
    try {
        attempt->profile = co_await signedInProfile(attempt->siteRoutes);
    } catch (...) {
        attempt->profile.reset();
    }
    co_return attempt->profile.has_value();
}

QCoro::Task<bool> WpApiService::loginViaMobileEndpoint(QString username, QString password, bool remember,
                                                       SignInAttempt *attempt) {
    try {
        HeaderList headers{{"content-type", kFormContentType}};
        headers += siteHeaders(false);
        const FormFields fields{
            {QStringLiteral("username"), username},
            {QStringLiteral("password"), password},
            {QStringLiteral("remember"), remember ? QStringLiteral("1") : QStringLiteral("0")}};
        HttpRequest request{"POST", mobileLoginUri(), headers, encodeForm(fields)};
        const HttpReply reply = co_await send(std::move(request));
        saveCookiesFromResponse(reply);
        // Without this route the site has none of its member routes: who signs in is core's to say.
        if (reply.status == 404 && restErrorCode(reply) == QLatin1String("rest_no_route"))
            attempt->siteRoutes = false;
        if (reply.status < 200 || reply.status > 299)
            co_return false;
        BroughtCookies brought;
        brought.add(reply);
        if (!brought.loginCookie && !(brought.any && co_await confirmedWithoutLoginCookie(attempt)))
            co_return false;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> WpApiService::loginViaMemberForm(QString username, QString password, bool remember,
                                                   QString nonce, SignInAttempt *attempt) {
    co_await ensureCookiesLoaded();
    HeaderList headers{{"content-type", kFormContentType}};
    headers += siteHeaders();
    const FormFields fields{
        {QStringLiteral("action"), QStringLiteral("zentrovia_member_login")},
        {QStringLiteral("member_popup_context"), QStringLiteral("1")},
        {QStringLiteral("member_username"), username},
        {QStringLiteral("member_password"), password},
        {QStringLiteral("member_remember"), remember ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("zentrovia_member_login_nonce"), nonce},
    };
    HttpRequest request{"POST", adminPostUri(), headers, encodeForm(fields)};
    const HttpReply reply = co_await send(std::move(request));
    if (reply.status >= 500)
        throw replyFailure(reply);
    saveCookiesFromResponse(reply);
    BroughtCookies brought;
    brought.add(reply);

    if (reply.status >= 300 && reply.status <= 399) {
        const QByteArray location = reply.header("location");
        if (!location.isEmpty()) {
            const QUrl root(origin() + QStringLiteral("/"));
            const QUrl target = root.resolved(QUrl::fromEncoded(location));
            // The login cookies go to the site alone: a redirect elsewhere is not followed, and neither
            // are later redirects that leave the site.
            if (target.isValid() && isSameOrigin(target, root)) {
                HttpRequest follow{"GET", target, siteHeaders(), {}, HttpRequest::Redirects::SameOrigin};
                const HttpReply landing = co_await send(std::move(follow));
                saveCookiesFromResponse(landing);
                brought.add(landing);
            }
        }
    }

    if (reply.status < 200 || reply.status > 399)
        co_return false;
    if (!brought.loginCookie && !(brought.any && co_await confirmedWithoutLoginCookie(attempt)))
        co_return false;
    co_return true;
}

QCoro::Task<bool> WpApiService::loginViaWpLogin(QString username, QString password, bool remember,
                                                SignInAttempt *attempt) {
    // WordPress takes a sign-in only from a client that shows its test cookie (without it, it answers
    // with its "cookies are blocked" page while setting login cookies). Any value will do: the one
    // its login page would have set is sent at once, without asking for that page first.
    HeaderList headers{{"content-type", kFormContentType}};
    headers += siteHeaders(false);
    headers.append({QByteArray("cookie"), QByteArray("wordpress_test_cookie=WP%20Cookie%20check")});
    FormFields fields{{QStringLiteral("log"), username}, {QStringLiteral("pwd"), password}};
    // WordPress gives a remembered sign-in cookies of 14 days; without it, cookies of the browser
    // session, which the site ends after two days.
    if (remember)
        fields.append({QStringLiteral("rememberme"), QStringLiteral("forever")});
    fields.append({QStringLiteral("wp-submit"), QStringLiteral("Log In")});
    fields.append({QStringLiteral("redirect_to"), origin() + QStringLiteral("/wp-admin/profile.php")});
    fields.append({QStringLiteral("testcookie"), QStringLiteral("1")});
    HttpRequest request{"POST", wpLoginUri(), headers, encodeForm(fields)};
    const HttpReply reply = co_await send(std::move(request));
    // A site that fails (a PHP fatal, its database down) is not a refused password.
    if (reply.status >= 500)
        throw replyFailure(reply);
    saveCookiesFromResponse(reply);
    BroughtCookies brought;
    brought.add(reply);
    // WordPress sets its login cookies for a right password only: without them, the password was
    // refused (its form again).
    if (!brought.loginCookie)
        co_return false;
    // The site took the password: now it must say who signed in.
    attempt->profile = co_await signedInProfile(attempt->siteRoutes);
    co_return attempt->profile.has_value();
}

std::optional<QString> WpApiService::extractLoginNonce(const QString &page) {
    static const QRegularExpression input(
        QStringLiteral(R"(<input[^>]*name=["']zentrovia_member_login_nonce["'][^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression value(QStringLiteral(R"(value=["']([^"']+)["'])"),
                                          QRegularExpression::CaseInsensitiveOption);
    auto inputs = input.globalMatch(page);
    while (inputs.hasNext()) {
        const QString element = inputs.next().captured(0);
        const QString nonce = value.match(element).captured(1).trimmed();
        if (!nonce.isEmpty())
            return nonce;
    }
    return std::nullopt;
}

// ---- OAuth -------------------------------------------------------------------------------------

QCoro::Task<QList<QJsonObject>> WpApiService::fetchOauthProviders() const {
    QJsonValue reply;
    try {
        reply = co_await getJson(mobileOauthProvidersUri());
    } catch (...) {
        co_return {};
    }
    const QJsonValue providers = reply.toObject().value(QStringLiteral("providers"));
    if (!providers.isArray())
        co_return {};
    QList<QJsonObject> entries;
    for (const QJsonValue &provider : providers.toArray()) {
        if (!provider.isObject())
            co_return {};
        entries.append(provider.toObject());
    }
    co_return entries;
}

QCoro::Task<QJsonObject> WpApiService::startOauthLogin(QString provider) const {
    OrderedJsonObject body;
    body.insert(QStringLiteral("provider"), provider);
    co_return co_await postJson(mobileOauthStartUri(), std::move(body));
}

bool WpApiService::isAcceptableAuthorizeUrl(const QString &url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

QCoro::Task<bool> WpApiService::completeOauthLogin(QString state) const {
    const QString timedOut = QStringLiteral("Délai dépassé : finalisez la connexion dans le navigateur.");
    const OauthClock timing = oauthClock();
    const Clock::time_point deadline = oauthNow() + timing.deadline;
    const QUrl uri = siteUri(SiteRoutePrefix::kMobile + QStringLiteral("/oauth/complete"),
                             {{QStringLiteral("state"), state}});
    BroughtCookies brought;

    while (oauthNow() < deadline) {
        co_await ensureCookiesLoaded();
        HttpRequest request{"GET", uri, siteHeaders(), {}, HttpRequest::Redirects::SameOrigin};
        // A poll that hangs must not outlive the attempt: it is cut at the attempt's deadline.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - oauthNow());
        const Clock::time_point cutAt = Clock::now() + remaining;
        request.deadline = cutAt;
        request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes;
        HttpReply reply;
        try {
            reply = co_await send(std::move(request));
        } catch (const AppError &error) {
            // The abort timer may fire a little early (coarse timers allow 5 %); a transport failure
            // that close to the deadline is the deadline.
            const auto slack = remaining / 20 + std::chrono::milliseconds(5);
            if (error.kind() == AppError::Kind::Transport && Clock::now() + slack >= cutAt)
                throw AppError(timedOut);
            throw;
        }
        saveCookiesFromResponse(reply);
        brought.add(reply);

        QJsonObject data;
        bool hasData = false;
        if (!isBlankBody(reply)) {
            try {
                const QJsonValue decoded = Json::decode(jsonBytes(reply));
                hasData = decoded.isObject();
                data = decoded.toObject();
            } catch (const AppError &) {
            }
        }

        if (reply.status == 202 || Json::isTrue(data.value(QStringLiteral("pending")))) {
            co_await oauthWait(timing.pollInterval);
            continue;
        }
        if (reply.status >= 200 && reply.status <= 299 &&
            Json::isTrue(data.value(QStringLiteral("success")))) {
            // The site's word alone is not enough: this attempt must have brought the login cookie,
            // or the member route must know the member.
            if (!brought.loginCookie) {
                try {
                    // Within the attempt's time: the member is not kept waiting beyond it.
                    const auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - oauthNow());
                    const QJsonValue me = co_await getJson(mobileMeUri(), Clock::now() + left);
                    if (!Json::isTrue(me.toObject().value(QStringLiteral("success"))))
                        co_return false;
                } catch (...) {
                    co_return false;
                }
            }
            co_await persistCookies();
            co_return true;
        }

        const QJsonValue message = data.value(QStringLiteral("message"));
        if (reply.status >= 500 || (!hasData && !isBlankBody(reply)))
            throw replyFailure(reply);
        // WordPress's own refusals (a site without the route, REST closed to guests) in the client's
        // words; the site's route says its own.
        if (std::optional<AppError> known = knownRefusal(reply))
            throw *known;
        QString text = hasData && !message.isUndefined() && !message.isNull()
                           ? siteText(Json::textOf(message))
                           : QString();
        if (text.isEmpty())
            text = QStringLiteral("Connexion OAuth échouée.");
        throw AppError(text);
    }
    throw AppError(timedOut);
}

// ---- logout ------------------------------------------------------------------------------------

QCoro::Task<> WpApiService::logout() const {
    try {
        FormFields fields;
        fields.append({QStringLiteral("action"), QStringLiteral("zentrovia_member_logout")});
        const int status = co_await postForm(adminPostUri(), std::move(fields));
        // Plain WordPress has no such form handler (400): its own logout ends the session there, so
        // that copies of the cookies stop working too.
        if ((status < 200 || status > 399) && hasWpSession())
            co_await coreLogout();
    } catch (...) {
        // Signing out here does not depend on the site: the jar goes whatever it answered.
    }
    clearCookies();
    forgetRestNonce();
    try {
        co_await persistCookies();
    } catch (...) {
    }
}

QCoro::Task<> WpApiService::coreLogout() {
    // Without a valid nonce wp-login.php?action=logout answers a confirmation page (403) whose
    // link carries one.
    const QUrl confirm =
        siteUri(QStringLiteral("/wp-login.php"), {{QStringLiteral("action"), QStringLiteral("logout")}});
    HttpRequest ask{"GET", confirm, siteHeaders(), {}, HttpRequest::Redirects::None};
    const HttpReply page = co_await send(std::move(ask));
    static const QRegularExpression link(
        QStringLiteral(R"(wp-login\.php\?action=logout&(?:amp;|#038;)?_wpnonce=([0-9A-Za-z]+))"));
    const QRegularExpressionMatch match = link.match(readBody(page));
    if (!match.hasMatch())
        co_return;
    const QUrl logoutUri =
        siteUri(QStringLiteral("/wp-login.php"), {{QStringLiteral("action"), QStringLiteral("logout")},
                                                  {QStringLiteral("_wpnonce"), match.captured(1)}});
    HttpRequest end{"GET", logoutUri, siteHeaders(), {}, HttpRequest::Redirects::None};
    co_await send(std::move(end));
}

// ---- test hooks --------------------------------------------------------------------------------

void WpApiServiceTesting::setOauthClock(OauthClock clock) {
    oauthClock() = std::move(clock);
}

void WpApiServiceTesting::resetOauthClock() {
    oauthClock() = OauthClock{};
}
