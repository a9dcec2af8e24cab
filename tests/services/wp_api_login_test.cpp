#include "routes_auth.h"
#include "services/site_route_prefixes.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/test_support.h"
#include "utils/app_error.h"
#include "utils/transfer_limits.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

using T = WpApiServiceTesting;
using namespace std::chrono_literals;

namespace {

using SiteRoutePrefix::kMobile;
using SiteRoutePrefix::kWp;
const QString kLoginRoute = kMobile + "/login";
const QString kAdminPost = QStringLiteral("/wp-admin/admin-post.php");
const QString kWpLogin = QStringLiteral("/wp-login.php");
const QString kMemberArea = QStringLiteral("/espace-membre");
const QString kComplete = kMobile + "/oauth/complete";
const QString kStoreKey = QStringLiteral("zvr_wp_cookie_map_v1");
const QString kTimedOut = QStringLiteral("Délai dépassé : finalisez la connexion dans le navigateur.");

SiteReply noRoute() {
    return SiteReply::wpError(404, QStringLiteral("rest_no_route"),
                              QStringLiteral("No route was found matching the URL and request method."));
}

SiteReply pageWithoutNonce() {
    return SiteReply::html("<html><body><p>Bienvenue</p></body></html>");
}

// The poll clock of the OAuth completion, driven by the test: every pause moves it on at once.
struct DrivenClock {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    int pauses = 0;
    std::function<void(int)> onPause;
};

QCoro::Task<> pause(DrivenClock *clock, std::chrono::milliseconds length) {
    clock->now += length;
    ++clock->pauses;
    if (clock->onPause)
        clock->onPause(clock->pauses);
    co_return;
}

class LoginTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        registerAuthRoutes(*site);
        registerMemberRoutes(*site);
    }
    void TearDown() override {
        T::resetOauthClock();
        TransferLimits::restoreIdleForTesting();
        SiteTest::TearDown();
    }

    bool login(const QString &password = QStringLiteral("motdepasse"), bool remember = false) {
        return runSync(api.loginMember(QStringLiteral("camille"), password, remember));
    }
    int count(const QString &path) const { return int(site->requestsTo(path).size()); }
    QStringList jarNames() const {
        QStringList names;
        for (const auto &[name, value] : T::jar())
            names.append(name);
        return names;
    }
    /// Whether the site knows the jar's member, as a restart would find out.
    bool siteKnowsJar() {
        try {
            runSync(api.fetchCurrentUser());
            return true;
        } catch (const AppError &) {
            return false;
        }
    }
    void driveClock() {
        T::setOauthClock({[this] { return clock.now; },
                          [this](std::chrono::milliseconds length) { return pause(&clock, length); }, 2000ms,
                          180000ms});
    }
    QString startAttempt() {
        const QJsonObject start = runSync(api.startOauthLogin(QStringLiteral("microsoft")));
        return start.value("state").toString();
    }

    WpApiService api;
    DrivenClock clock;
};

QStringList formNames(const SiteRequest &request) {
    QStringList names;
    for (const auto &[name, value] : request.form)
        names.append(name);
    return names;
}

// ---- password login, route by route

TEST_F(LoginTest, MobileRouteSignsInAlone) {
    T::setCookie("zv_consent", "oui"); // never sent to the login route
    EXPECT_TRUE(login());
    ASSERT_EQ(count(kLoginRoute), 1);
    const SiteRequest request = site->requestsTo(kLoginRoute).first();
    EXPECT_EQ(formNames(request), QStringList({"username", "password", "remember"}));
    EXPECT_EQ(request.formValue("remember"), "0");
    EXPECT_TRUE(request.header("cookie").isEmpty());
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The only other request: the home page, read meanwhile for the member form's nonce.
    EXPECT_EQ(site->requests().size(), 2);
    EXPECT_EQ(count("/"), 1);
    EXPECT_TRUE(WpApiService::hasWpSession());
    EXPECT_TRUE(siteKnowsJar());
}

TEST_F(LoginTest, RememberDecidesWhatProtectedStorageKeeps) {
    EXPECT_TRUE(login(QStringLiteral("motdepasse"), false));
    EXPECT_TRUE(store.entries.isEmpty());
    EXPECT_EQ(store.writes, 0);
    T::resetJar(); // a restart
    EXPECT_FALSE(siteKnowsJar());

    EXPECT_TRUE(login(QStringLiteral("motdepasse"), true));
    ASSERT_TRUE(store.entries.contains(kStoreKey));
    EXPECT_TRUE(store.entries.value(kStoreKey).contains(SiteAccounts::kLoginCookie));
    T::resetJar();
    EXPECT_TRUE(siteKnowsJar());
}

TEST_F(LoginTest, MemberFormWithTheHomePageNonce) {
    site->script("POST", kLoginRoute, noRoute().withHeader("Set-Cookie", "zv_visit=1; path=/"));
    EXPECT_TRUE(login(QStringLiteral("motdepasse"), true));

    EXPECT_EQ(count("/"), 1);
    EXPECT_EQ(count(kMemberArea), 1); // only the redirect, not the nonce page
    const SiteRequest post = site->requestsTo(kAdminPost).value(0);
    const QList<std::pair<QString, QString>> expected{
        {"action", "zentrovia_member_login"},
        {"member_popup_context", "1"},
        {"member_username", "camille"},
        {"member_password", "motdepasse"},
        {"member_remember", "1"},
        {"zentrovia_member_login_nonce", "7f3c9a1e52"},
    };
    EXPECT_EQ(post.form, expected);
    // The relative Location is followed once on the site, with the cookies the POST brought.
    const SiteRequest landing = site->requestsTo(kMemberArea).value(0);
    EXPECT_EQ(landing.queryValue("member_action"), "dashboard");
    EXPECT_TRUE(landing.cookies().contains(SiteAccounts::kLoginCookie));
    EXPECT_TRUE(jarNames().contains("zv_visit")); // what route 1 left stays
    EXPECT_EQ(count(kWpLogin), 0);
    T::resetJar();
    EXPECT_TRUE(siteKnowsJar());
}

TEST_F(LoginTest, NonceFromTheMemberAreaWhenTheHomePageFails) {
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", SiteReply::html("<p>Erreur</p>", 500));
    site->scriptOnce(
        "GET", kMemberArea,
        SiteReply::html("<form><INPUT type='hidden' value='a1b2c3' NAME=\"zentrovia_member_login_nonce\">"
                        "</form>"));
    site->store<SiteLoginNonce>().value = QStringLiteral("a1b2c3");
    EXPECT_TRUE(login());
    EXPECT_EQ(site->requestsTo(kAdminPost).value(0).formValue("zentrovia_member_login_nonce"), "a1b2c3");
}

TEST_F(LoginTest, MobileRouteWithoutCookiesFallsThrough) {
    site->script("POST", kLoginRoute, SiteReply::json(QJsonObject{{"success", true}}));
    EXPECT_TRUE(login());
    EXPECT_EQ(count(kAdminPost), 1);
}

TEST_F(LoginTest, WordPressLoginPageWhenNoPageHasANonce) {
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", pageWithoutNonce());
    site->script("GET", kMemberArea, pageWithoutNonce());
    EXPECT_TRUE(login(QStringLiteral("motdepasse"), true));

    // The form at once, with WordPress's test cookie alone (no need to ask the login page for it).
    ASSERT_EQ(count(kWpLogin), 1);
    const SiteRequest post = site->requestsTo(kWpLogin).value(0);
    EXPECT_EQ(post.method, "POST");
    const QList<std::pair<QString, QString>> expected{
        {"log", "camille"},
        {"pwd", "motdepasse"},
        {"rememberme", "forever"},
        {"wp-submit", "Log In"},
        {"redirect_to", site->origin() + "/wp-admin/profile.php"},
        {"testcookie", "1"},
    };
    EXPECT_EQ(post.form, expected);
    EXPECT_EQ(post.header("cookie"), "wordpress_test_cookie=WP%20Cookie%20check");
    EXPECT_EQ(count("/wp-admin/profile.php"), 0); // its redirect is not followed
    // A site without the mobile route has none of the member routes: core WordPress says who it is.
    EXPECT_EQ(count(kWp + "/users/me"), 1);
    EXPECT_EQ(count(kMobile + "/me"), 0);
    EXPECT_EQ(count(kAdminPost), 0);
    EXPECT_TRUE(store.entries.contains(kStoreKey));
}

TEST_F(LoginTest, WordPressLoginRemembersOnlyWhenAsked) {
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", pageWithoutNonce());
    site->script("GET", kMemberArea, pageWithoutNonce());
    EXPECT_TRUE(login(QStringLiteral("motdepasse"), false));
    const SiteRequest post = site->requestsTo(kWpLogin).value(0);
    ASSERT_EQ(post.method, "POST");
    EXPECT_TRUE(post.formValue("rememberme").isEmpty());
    EXPECT_FALSE(post.body.contains("rememberme"));
    EXPECT_FALSE(store.entries.contains(kStoreKey));
}

TEST_F(LoginTest, FailingSiteIsNotAWrongPassword) {
    // A PHP fatal or a database down: the member is told the site failed, not "Échec de connexion.".
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", pageWithoutNonce());
    site->script("GET", kMemberArea, pageWithoutNonce());
    site->script(
        "POST", kWpLogin,
        SiteReply::html("<html><body><p>Erreur lors de la connexion à la base de données</p></body></html>",
                        500));
    EXPECT_APP_ERROR(runSync(api.loginMember("camille", "motdepasse", false)),
                     "Le site est indisponible (500). Réessayez plus tard.");
    EXPECT_FALSE(WpApiService::hasWpSession());
}

TEST_F(LoginTest, PasswordTakenByASiteWhoseMemberRoutesFailIsSaidSo) {
    // The password is right; then the site cannot say who signed in. That is the site's failure,
    // with its status, and no session stays behind.
    struct Case {
        const char *what;
        bool mobileRoute;
        SiteReply whoAmI;
        QString expected;
    };
    const QString taken = QStringLiteral(
        "Le site a accepté votre mot de passe mais ne répond pas correctement (%1). Réessayez plus tard.");
    const QList<Case> cases{
        {"profile route failing", true, SiteReply::wpError(500, "internal_server_error", "Critical error."),
         taken.arg(500)},
        {"profile route sending a page", true, SiteReply::html("<p>Maintenance</p>"), taken.arg(200)},
        {"core failing", false, SiteReply::html("<p>Fatal</p>", 500), taken.arg(500)},
        {"core sending a page", false, SiteReply::html("<p>Maintenance</p>"), taken.arg(200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site->clearScripts();
        T::resetJar();
        if (c.mobileRoute) {
            site->script("GET", kMobile + "/profile", c.whoAmI);
        } else {
            site->script("POST", kLoginRoute, noRoute());
            site->script("GET", "/", pageWithoutNonce());
            site->script("GET", kMemberArea, pageWithoutNonce());
            site->script("GET", kWp + "/users/me", c.whoAmI);
        }
        EXPECT_APP_ERROR(runSync(api.signInMember("camille", "motdepasse", true)), c.expected);
        EXPECT_FALSE(WpApiService::hasWpSession());
        EXPECT_FALSE(store.entries.contains(kStoreKey));
    }
    // A site that says nobody signed in after all: a refused sign-in, not a failure.
    site->clearScripts();
    site->script("GET", kMobile + "/profile",
                 SiteReply::wpError(401, "rest_not_logged_in", "You are not currently logged in."));
    EXPECT_FALSE(runSync(api.signInMember("camille", "motdepasse", false)).has_value());
    EXPECT_FALSE(WpApiService::hasWpSession());
}

TEST_F(LoginTest, WordPressCookiesWithoutAMemberAreNoSignIn) {
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", pageWithoutNonce());
    site->script("GET", kMemberArea, pageWithoutNonce());
    site->script(
        "POST", kWpLogin,
        SiteReply::empty(302).withHeader("Set-Cookie", SiteAccounts::kLoginCookie.toUtf8() + "=forged"));
    EXPECT_FALSE(login(QStringLiteral("motdepasse"), true));
    EXPECT_EQ(store.writes, 0);
    EXPECT_TRUE(T::jar().isEmpty()); // the forged cookie went with the failed attempt
}

// A plain WordPress: no member route, no member form; WordPress's own REST API confirms the member
// with the session's nonce.
TEST_F(LoginTest, WordPressLoginConfirmedByCoreWordPress) {
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", pageWithoutNonce());
    site->script("GET", kMemberArea, pageWithoutNonce());
    site->script("GET", kMobile + "/me", noRoute());
    EXPECT_TRUE(login());
    const QList<SiteRequest> nonce = site->requestsTo("/wp-admin/admin-ajax.php");
    ASSERT_EQ(nonce.size(), 1);
    EXPECT_EQ(nonce.first().queryValue("action"), "rest-nonce");
    const QList<SiteRequest> me = site->requestsTo("/wp-json/wp/v2/users/me");
    ASSERT_EQ(me.size(), 1);
    EXPECT_EQ(me.first().header("x-wp-nonce"), site->store<SiteAccounts>().restNonceFor(me.first()).toUtf8());
    EXPECT_TRUE(WpApiService::hasWpSession());
}

TEST_F(LoginTest, CookiesWithoutAConfirmedMemberAreRemoved) {
    site->script("POST", kLoginRoute, noRoute());
    site->script("GET", "/", pageWithoutNonce());
    site->script("GET", kMemberArea, pageWithoutNonce());
    site->script("GET", kMobile + "/me", noRoute());
    site->script("GET", "/wp-admin/admin-ajax.php", SiteReply::text("0", "text/html; charset=UTF-8", 400));
    T::setCookie("zv_consent", "oui");
    T::setCookie(SiteAccounts::kLoginCookie, "1%7Cancienne");
    EXPECT_FALSE(login());
    // The new login cookies went, the replaced one has its old value back.
    EXPECT_EQ(T::jar(), (QList<std::pair<QString, QString>>{{"zv_consent", "oui"},
                                                            {SiteAccounts::kLoginCookie, "1%7Cancienne"}}));
    EXPECT_TRUE(site->requestsTo("/wp-json/wp/v2/users/me").isEmpty());
}

// A wrong password fails on each route, also when the jar already holds cookies from before
// (a stale session, what an earlier route left) that the old rule "the jar is not empty" took for a
// sign-in.
TEST_F(LoginTest, WrongPasswordFailsOnEveryRoute) {
    enum class Route { Mobile, MemberForm, WordPress };
    for (const Route route : {Route::Mobile, Route::MemberForm, Route::WordPress}) {
        for (const bool staleJar : {false, true}) {
            SCOPED_TRACE(testing::Message() << "route " << int(route) << ", stale jar " << staleJar);
            site->clearScripts();
            site->clearRequests();
            T::resetJar();
            if (staleJar) {
                T::setCookie(SiteAccounts::kLoginCookie, "1%7Cexpired");
                T::setCookie("wordpress_test_cookie", "WP%20Cookie%20check");
            }
            if (route != Route::Mobile)
                site->script("POST", kLoginRoute, noRoute().withHeader("Set-Cookie", "zv_visit=1"));
            if (route == Route::WordPress) {
                site->script("GET", "/", pageWithoutNonce());
                site->script("GET", kMemberArea, pageWithoutNonce());
            }
            const auto before = T::jar();
            EXPECT_FALSE(login(QStringLiteral("mauvais"), true));
            EXPECT_FALSE(store.entries.contains(kStoreKey));
            // What the failed routes set (zv_visit, a test cookie) is gone; what was there stays.
            EXPECT_EQ(T::jar(), before);
            EXPECT_EQ(count(kWpLogin), route == Route::WordPress ? 1 : 0);
        }
    }
}

// A site may answer a wrong password by clearing the login cookie, as WordPress clears it: a blank
// written "+" or PHP's "deleted", with an expiry in the past. That clears the old session and is no
// sign-in, whatever route answered so.
TEST_F(LoginTest, AnswerThatClearsTheLoginCookieIsNoSignIn) {
    enum class Route { Mobile, MemberForm, WordPress };
    const QByteArray cookie = SiteAccounts::kLoginCookie.toUtf8();
    const QList<QByteArray> clearings{
        cookie + "=+; expires=Thu, 01-Jan-1970 00:00:01 GMT; Max-Age=0; path=/",
        cookie + "=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT",
        cookie + "=1%7Cabc; Max-Age=0",
    };
    for (const Route route : {Route::Mobile, Route::MemberForm, Route::WordPress}) {
        for (const QByteArray &clearing : clearings) {
            SCOPED_TRACE(testing::Message() << "route " << int(route) << ": " << clearing.toStdString());
            site->clearScripts();
            site->clearRequests();
            T::resetJar();
            store.entries.clear();
            store.writes = 0;
            T::setCookie(SiteAccounts::kLoginCookie, "1%7Cstale"); // an earlier session
            SiteReply cleared = route == Route::MemberForm
                                    ? SiteReply::empty(302).withHeader(
                                          "Location", "/espace-membre?member_action=login&login=failed")
                                    : SiteReply::html("<p>Identifiant ou mot de passe incorrect.</p>");
            cleared.withHeader("Set-Cookie", clearing);
            if (route == Route::Mobile) {
                site->script("POST", kLoginRoute, cleared);
            } else {
                site->script("POST", kLoginRoute, noRoute());
                if (route == Route::MemberForm) {
                    site->script("POST", kAdminPost, cleared);
                } else {
                    site->script("GET", "/", pageWithoutNonce());
                    site->script("GET", kMemberArea, pageWithoutNonce());
                    site->script("POST", kWpLogin, cleared);
                }
            }
            EXPECT_FALSE(login(QStringLiteral("mauvais"), true));
            EXPECT_FALSE(WpApiService::hasWpSession()) << jarNames().join(", ").toStdString();
            EXPECT_EQ(store.writes, 0);
        }
    }
}

TEST_F(LoginTest, RefusedMemberFormDoesNotFallBack) {
    site->script("POST", kLoginRoute, noRoute().withHeader("Set-Cookie", "zv_visit=1"));
    site->script("POST", kAdminPost,
                 SiteReply::html("<p>Interdit</p>", 403)
                     .withHeader("Set-Cookie", SiteAccounts::kLoginCookie.toUtf8() + "=1%7Cabc"));
    EXPECT_FALSE(login());
    EXPECT_EQ(count(kWpLogin), 0);
}

TEST_F(LoginTest, MemberFormRedirectsStayOnTheSite) {
    StandInSite elsewhere;
    elsewhere.route("*", ".*", [](const SiteRequest &) { return SiteReply::html("<p>ailleurs</p>"); });
    ASSERT_TRUE(elsewhere.listen());
    site->script("POST", kLoginRoute, noRoute());

    // The POST's own Location names another origin: not followed.
    SiteReply away = SiteReply::empty(302).withHeader("Location", (elsewhere.origin() + "/piege").toUtf8());
    for (const auto &[name, value] : site->store<SiteAccounts>().loginCookieHeaders(1))
        away.withHeader(name, value);
    site->scriptOnce("POST", kAdminPost, away);
    EXPECT_TRUE(login());
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // The landing page on the site redirects elsewhere: that hop is not taken either.
    T::resetJar();
    site->script("GET", kMemberArea,
                 SiteReply::empty(302).withHeader("Location", (elsewhere.origin() + "/piege").toUtf8()));
    EXPECT_TRUE(login());
    EXPECT_EQ(count(kMemberArea), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(LoginTest, TransportFailureOfTheLastRouteReachesTheCaller) {
    // Route 1 and the nonce pages fail quietly; the WordPress login page's failure is the result.
    site.reset();
    try {
        login();
        ADD_FAILURE() << "expected a transport failure";
    } catch (const AppError &e) {
        EXPECT_EQ(e.kind(), AppError::Kind::Transport);
    }
}

TEST(LoginNonce, Extraction) {
    struct Case {
        const char *page;
        std::optional<QString> nonce;
    };
    const QList<Case> cases{
        {R"(<input type="hidden" name="zentrovia_member_login_nonce" value="abc123">)", "abc123"},
        {R"(<input value='v-before' type=hidden name='zentrovia_member_login_nonce'>)", "v-before"},
        {R"(<INPUT NAME="ZENTROVIA_MEMBER_LOGIN_NONCE" VALUE="UP">)", "UP"},
        {R"(<input name="zentrovia_member_login_nonce' value="mixed">)", "mixed"},
        {"<input\n  type=\"hidden\"\n  name=\"zentrovia_member_login_nonce\"\n  value=\" spaced \"\n/>",
         "spaced"},
        {R"(<input name="zentrovia_member_login_nonce" value=""><input name="zentrovia_member_login_nonce" value="second">)",
         "second"},
        {R"(<input name="zentrovia_member_login_nonce" value="   "><input name="zentrovia_member_login_nonce" value='n2'>)",
         "n2"},
        {R"(<input name="other_nonce" value="nope"><input name="zentrovia_member_login_nonce">)",
         std::nullopt},
        {R"(<input name=zentrovia_member_login_nonce value="unquoted-name">)", std::nullopt},
        {R"(<p>name="zentrovia_member_login_nonce" value="not-an-input"</p>)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(T::extractLoginNonce(QString::fromUtf8(c.page)), c.nonce) << c.page;
}

// ---- logout

TEST_F(LoginTest, LogoutEmptiesAndForgetsTheJar) {
    ASSERT_TRUE(login(QStringLiteral("motdepasse"), true));
    const auto cookies = T::jar();
    runSync(api.logout());
    EXPECT_TRUE(T::jar().isEmpty());
    EXPECT_FALSE(store.entries.contains(kStoreKey));
    const SiteRequest request = site->requestsTo(kAdminPost).value(0);
    EXPECT_EQ(request.form, (QList<std::pair<QString, QString>>{{"action", "zentrovia_member_logout"}}));
    EXPECT_TRUE(request.cookies().contains(SiteAccounts::kLoginCookie));
    EXPECT_TRUE(site->requestsTo(kWpLogin).isEmpty()); // the site's handler did it
    // The site closed the session too.
    for (const auto &[name, value] : cookies)
        T::setCookie(name, value);
    EXPECT_FALSE(siteKnowsJar());
}

// Plain WordPress has no form handler for the site's logout (400): WordPress's own logout, with the
// nonce of its confirmation page, ends the session.
TEST_F(LoginTest, LogoutThroughCoreWordPressWhenTheFormHandlerRefuses) {
    ASSERT_TRUE(login(QStringLiteral("motdepasse"), true));
    const auto cookies = T::jar();
    site->script("POST", kAdminPost, SiteReply::html("", 400));
    runSync(api.logout());
    EXPECT_TRUE(T::jar().isEmpty());
    EXPECT_FALSE(store.entries.contains(kStoreKey));
    const QList<SiteRequest> logout = site->requestsTo(kWpLogin);
    ASSERT_EQ(logout.size(), 2);
    EXPECT_EQ(logout[0].queryValue("action"), "logout");
    EXPECT_TRUE(logout[0].queryValue("_wpnonce").isEmpty());
    EXPECT_FALSE(logout[1].queryValue("_wpnonce").isEmpty());
    for (const auto &[name, value] : cookies)
        T::setCookie(name, value);
    EXPECT_FALSE(siteKnowsJar());
}

TEST_F(LoginTest, LogoutWhileTheSiteIsUnreachable) {
    ASSERT_TRUE(login(QStringLiteral("motdepasse"), true));
    site.reset(); // nobody listens there any more
    runSync(api.logout());
    EXPECT_TRUE(T::jar().isEmpty());
    EXPECT_FALSE(store.entries.contains(kStoreKey));
}

// ---- OAuth

TEST_F(LoginTest, OauthProviders) {
    const QList<QJsonObject> providers = runSync(api.fetchOauthProviders());
    ASSERT_EQ(providers.size(), 2);
    EXPECT_EQ(providers[0].value("id").toString(), "microsoft");
    EXPECT_TRUE(providers[1].value("enabled").toBool());

    for (const SiteReply &reply :
         {SiteReply::rawJson(R"([{"id":"google"}])"), SiteReply::rawJson(R"({"providers":{"id":"google"}})"),
          SiteReply::rawJson(R"({"providers":[{"id":"google"},"microsoft"]})"), SiteReply::rawJson(R"({})"),
          SiteReply::html("<p>Erreur</p>", 500), SiteReply::rawJson(R"({"providers":[]})", 201)}) {
        site->scriptOnce("GET", kMobile + "/oauth/providers", reply);
        EXPECT_TRUE(runSync(api.fetchOauthProviders()).isEmpty()) << reply.body.data();
    }
}

TEST_F(LoginTest, OauthStart) {
    const QJsonObject start = runSync(api.startOauthLogin(QStringLiteral("google")));
    EXPECT_FALSE(start.value("state").toString().isEmpty());
    EXPECT_TRUE(WpApiService::isAcceptableAuthorizeUrl(start.value("authorize_url").toString()));
    EXPECT_EQ(site->requestsTo(kMobile + "/oauth/start").value(0).body, R"({"provider":"google"})");
    EXPECT_APP_ERROR(runSync(api.startOauthLogin(QStringLiteral("myspace"))),
                     QStringLiteral("Fournisseur de connexion inconnu."));
}

TEST(OauthAuthorizeUrl, OnlyHttpsPagesAreOpened) {
    struct Case {
        const char *url;
        bool ok;
    };
    const QList<Case> cases{
        {"https://login.microsoftonline.com/common/oauth2/v2.0/authorize?state=x", true},
        {"  HTTPS://accounts.google.com/o/oauth2/v2/auth ", true},
        {"http://accounts.google.com/o/oauth2/v2/auth", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zentrovia://invite/abc", false},
        {"https:///no-host", false},
        {"//accounts.google.com/auth", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WpApiService::isAcceptableAuthorizeUrl(QString::fromUtf8(c.url)), c.ok) << c.url;
}

TEST_F(LoginTest, OauthSucceedsAfterPendingPolls) {
    driveClock();
    const QString state = startAttempt();
    clock.onPause = [&](int pauses) {
        if (pauses == 2)
            site->store<SiteOauthAttempts>().approve(state, 2);
    };
    site->scriptOnce("GET", kComplete, SiteReply::json(QJsonObject{{"pending", true}})); // 200 and pending
    EXPECT_TRUE(runSync(api.completeOauthLogin(state)));
    EXPECT_EQ(count(kComplete), 3);
    EXPECT_EQ(clock.pauses, 2);
    EXPECT_EQ(site->requestsTo(kComplete).value(1).queryValue("state"), state);
    ASSERT_TRUE(store.entries.contains(kStoreKey)); // OAuth always remembers
    T::resetJar();
    EXPECT_EQ(runSync(api.fetchCurrentUser()).value("login").toString(), "lucas");
}

TEST_F(LoginTest, OauthTimesOutAfterThreeMinutesOfPending) {
    driveClock();
    const QString state = startAttempt();
    EXPECT_APP_ERROR(runSync(api.completeOauthLogin(state)), kTimedOut);
    EXPECT_EQ(count(kComplete), 90); // at 0 s, 2 s, … 178 s
    EXPECT_TRUE(store.entries.isEmpty());
}

TEST_F(LoginTest, OauthFailureTexts) {
    driveClock();
    struct Case {
        SiteReply reply;
        QString message;
    };
    const QList<Case> cases{
        {SiteReply::json(QJsonObject{{"success", false}, {"message", "Compte Microsoft non relié."}}, 400),
         QStringLiteral("Compte Microsoft non relié.")},
        {SiteReply::empty(500), QStringLiteral("Erreur du site (500).")},
        // Never a page of the site, nor a raw reply.
        {SiteReply::html("<p>Bad gateway</p>", 502),
         QStringLiteral("Le site est indisponible (502). Réessayez plus tard.")},
        {SiteReply::json(QJsonObject{{"success", false}}), QStringLiteral("Connexion OAuth échouée.")},
        {SiteReply::json(QJsonObject{{"success", true}, {"message", 12}}, 302), QStringLiteral("12")},
    };
    for (const Case &c : cases) {
        site->scriptOnce("GET", kComplete, c.reply);
        EXPECT_APP_ERROR(runSync(api.completeOauthLogin(QStringLiteral("etat"))), c.message);
    }
    const QString state = startAttempt();
    site->store<SiteOauthAttempts>().fail(state, QStringLiteral("Connexion annulée par le membre."));
    EXPECT_APP_ERROR(runSync(api.completeOauthLogin(state)),
                     QStringLiteral("Connexion annulée par le membre."));
}

TEST_F(LoginTest, OauthSuccessWithoutCookiesNeedsTheMemberRoute) {
    driveClock();
    QString state = startAttempt();
    site->store<SiteOauthAttempts>().approve(state, 1, false);
    EXPECT_FALSE(runSync(api.completeOauthLogin(state))); // the member route does not know the jar
    EXPECT_EQ(count(kMobile + "/me"), 1);

    // A stale cookie in the jar is no sign-in either.
    T::setCookie(SiteAccounts::kLoginCookie, "1%7Cexpired");
    state = startAttempt();
    site->store<SiteOauthAttempts>().approve(state, 1, false);
    EXPECT_FALSE(runSync(api.completeOauthLogin(state)));
    EXPECT_EQ(store.writes, 0);
    // The member route does not know it: the site ended that session, and the cookie goes.
    EXPECT_TRUE(T::jar().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return store.removes == 1; }));

    // The member route knows the member although no cookie came: signed in, and the (empty) jar is
    // persisted, which removes the stored one.
    T::resetJar();
    site->script("GET", kMobile + "/me", SiteReply::json(QJsonObject{{"success", true}}));
    state = startAttempt();
    site->store<SiteOauthAttempts>().approve(state, 1, false);
    EXPECT_TRUE(runSync(api.completeOauthLogin(state)));
    EXPECT_EQ(store.removes, 2);
    EXPECT_FALSE(store.entries.contains(kStoreKey));
}

// A site that takes the connection and never answers ends the sign-in, instead of leaving the
// page busy for ever: each request fails after the idle limit, and the last route's failure is the
// result.
TEST_F(LoginTest, ASiteThatNeverAnswersEndsTheSignIn) {
    TransferLimits::setIdleForTesting(300ms);
    SiteReply hang;
    hang.hang = true;
    site->route("*", ".*", [hang](const SiteRequest &) { return hang; });
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        login();
        ADD_FAILURE() << "expected the idle limit";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Délai dépassé."));
        EXPECT_EQ(e.kind(), AppError::Kind::Transport);
    }
    EXPECT_LT(elapsed.elapsed(), 5000); // route 1, two nonce pages and route 3
    EXPECT_EQ(count(kWpLogin), 1);
    spinFor(50);
}

// The member check after an OAuth success without cookies runs within the attempt's time.
TEST_F(LoginTest, OauthMemberCheckIsCutAtTheAttemptsDeadline) {
    TransferLimits::setIdleForTesting(8000ms);
    const QString state = startAttempt();
    site->store<SiteOauthAttempts>().approve(state, 1, false);
    T::setOauthClock({{}, {}, 2000ms, 600ms});
    SiteReply hang;
    hang.hang = true;
    site->script("GET", kMobile + "/me", hang);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(runSync(api.completeOauthLogin(state), 15000));
    EXPECT_LT(elapsed.elapsed(), 4000);
    EXPECT_EQ(count(kMobile + "/me"), 1);
    EXPECT_EQ(store.writes, 0);
    spinFor(50);
}

TEST_F(LoginTest, HangingPollIsCutAtTheDeadline) {
    T::setOauthClock({{}, {}, 2000ms, 400ms});
    SiteReply hang;
    hang.hang = true;
    site->script("GET", kComplete, hang);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_APP_ERROR(runSync(api.completeOauthLogin(QStringLiteral("etat")), 10000), kTimedOut);
    EXPECT_GE(elapsed.elapsed(), 350);
    EXPECT_LT(elapsed.elapsed(), 5000);
    // Let the stand-in see the aborted connection close before it is torn down.
    spinFor(50);
}

} // namespace
