/*
 * Signs members in against a scripted site, by password and through the browser, and checks the
 * requests sent, the texts shown and the session left behind. Tests drive the screen's state
 * directly, or load the QML page and press keys. A sign-in starts in the state, which turns
 * loading on at once; the outcome comes through the event loop, so tests check the busy state
 * right after the call and wait for it to end before they read `shown`. The launcher and the OAuth
 * clock are process-wide, so SetUp replaces them and TearDown puts them back.
 */
#include "account/login_screen_state.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/recording_url_launcher.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

namespace {

using SiteRoutePrefix::kMobile;

class LoginScreenTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }
    void SetUp() override {
        SiteTest::SetUp();
        // Addresses meant for the system browser land in the recording launcher, where tests read
        // them and can make the opening fail.
        UrlLauncher::setInstance(&launcher);
        shown.clear();
        QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context,
                         [this] {
                             if (TransientNotifications::instance().visible())
                                 shown.append(TransientNotifications::instance().text());
                         });
        // The OAuth poll runs on a clock the test drives: no test waits seconds.
        WpApiServiceTesting::OauthClock clock;
        clock.pollInterval = std::chrono::milliseconds(10);
        // ClosingThePageDuringOauthShowsNothingLater waits 2500 ms to outlast this deadline;
        // whoever raises one has to raise the other.
        clock.deadline = std::chrono::milliseconds(2000);
        WpApiServiceTesting::setOauthClock(clock);
    }
    void TearDown() override {
        WpApiServiceTesting::resetOauthClock();
        // The launcher is a member of this fixture, so the global pointer has to let go of it
        // before it is destroyed.
        UrlLauncher::setInstance(nullptr);
        SiteTest::TearDown();
    }

    // Stands in for the QML engine, which would call componentComplete() after setting the
    // properties. Properties set by a test therefore come after it.
    std::unique_ptr<LoginScreenState> makeState() {
        auto state = std::make_unique<LoginScreenState>();
        state->componentComplete();
        return state;
    }
    // Waits up to 10 seconds and returns false when the time runs out. Inside the fixture's tests
    // this name is found before a waitUntil declared outside the class.
    static bool waitUntil(const std::function<bool()> &done) { return QmlView::waitFor(done, 10000); }

    RecordingUrlLauncher launcher;
    QObject context;
    QStringList shown;
};

TEST_F(LoginScreenTest, ProvidersAreEnabledUnlessTheSiteSaysOtherwise) {
    struct Case {
        QJsonValue providers;
        bool microsoft, google;
    };
    // A provider is off when the list names it with anything but a true `enabled`: false turns
    // Google off, and the number 1 turns Microsoft off just the same. A provider the list does not
    // name stays on, so an empty list, or a text in place of the list, leaves both on.
    const QList<Case> cases = {
        {QJsonArray{QJsonObject{{"id", "google"}, {"enabled", false}}}, true, false},
        {QJsonArray{QJsonObject{{"id", "microsoft"}, {"enabled", 1}}}, false, true},
        {QJsonArray{}, true, true},
        {QJsonValue("pas une liste"), true, true},
    };
    for (const Case &c : cases) {
        site->script("GET", kMobile + "/oauth/providers",
                     SiteReply::json(QJsonObject{{"providers", c.providers}}));
        auto state = makeState();
        // Attached after the state was completed, yet in time: the site's answer needs the event
        // loop, which runs in the wait below.
        QSignalSpy loaded(state.get(), &LoginScreenState::providersChanged);
        ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
        EXPECT_EQ(state->microsoftEnabled(), c.microsoft);
        EXPECT_EQ(state->googleEnabled(), c.google);
    }
    // An id sent as a number is compared in its text form.
    site->script(
        "GET", kMobile + "/oauth/providers",
        SiteReply::json(QJsonObject{{"providers", QJsonArray{QJsonObject{{"id", 7}, {"enabled", false}}}}}));
    auto state = makeState();
    QSignalSpy loaded(state.get(), &LoginScreenState::providersChanged);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
    EXPECT_FALSE(state->providerEnabled("7"));
}

TEST_F(LoginScreenTest, ValidationRunsOnlyWhenASignInStarts) {
    auto state = makeState();
    // Blanks count as an empty name. No error may show yet, because the fields are checked by
    // submit() and not while they are filled in.
    state->setUsername("   ");
    state->setPassword("");
    EXPECT_TRUE(state->usernameError().isEmpty());
    state->submit();
    EXPECT_EQ(state->usernameError(), "Champ requis");
    EXPECT_EQ(state->passwordError(), "Champ requis");
    EXPECT_FALSE(state->loading());
    // A sign-in that fails its checks must stop before the network: no request, and loading never
    // left on.
    EXPECT_TRUE(site->requestsTo(kMobile + "/login").isEmpty());
}

TEST_F(LoginScreenTest, PasswordSignInSendsTrimmedNameAndPasswordAsTyped) {
    auto state = makeState();
    QSignalSpy succeeded(state.get(), &LoginScreenState::loginSucceeded);
    state->setUsername("  camille ");
    // Three spaces are a password: it is neither trimmed nor refused as empty, while "  camille "
    // is sent as "camille". The site then refuses the pair, which gives the failure text below.
    state->setPassword("   ");
    state->setRemember(false);
    state->submit();
    EXPECT_TRUE(state->loading());
    // While the password is being checked, neither a second submit nor a provider sign-in is
    // offered.
    EXPECT_FALSE(state->canSubmit());
    EXPECT_FALSE(state->googleEnabled());
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    const auto requests = site->requestsTo(kMobile + "/login");
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first().formValue("username"), "camille");
    EXPECT_EQ(requests.first().formValue("password"), "   ");
    EXPECT_EQ(requests.first().formValue("remember"), "0");
    EXPECT_EQ(shown.last(), "Échec de connexion.");
    EXPECT_EQ(succeeded.count(), 0);
}

TEST_F(LoginScreenTest, SuccessfulSignInNotifiesThenCallsBack) {
    auto state = makeState();
    QSignalSpy succeeded(state.get(), &LoginScreenState::loginSucceeded);
    state->setUsername("camille");
    state->setPassword("motdepasse");
    state->setRemember(false);
    state->submit();
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_EQ(shown.last(), "Connexion réussie.");
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_TRUE(WpApiService::hasWpSession());
    // "Se souvenir de moi" off: protected storage keeps nothing.
    EXPECT_TRUE(store.entries.isEmpty());
}

TEST_F(LoginScreenTest, ARememberedSignInTheKeyringCannotKeepSaysItLastsThisRunOnly) {
    auto state = makeState();
    QSignalSpy succeeded(state.get(), &LoginScreenState::loginSucceeded);
    // Both failures are needed: with 1, the load would use it up and the write would succeed. The
    // sign-in itself must not fail for it, so the member ends up signed in with nothing stored.
    store.failuresLeft = 2; // locked: the jar's load, then the sign-in's write
    state->setUsername("camille");
    state->setPassword("motdepasse");
    state->setRemember(true);
    state->submit();
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    EXPECT_EQ(shown.last(), "Connexion réussie pour cette session seulement : elle ne sera pas mémorisée sur "
                            "cet ordinateur, car le trousseau du système est verrouillé.");
    EXPECT_EQ(succeeded.count(), 1);
    EXPECT_TRUE(MemberSession::instance().signedIn());
    EXPECT_TRUE(store.entries.isEmpty());
}

TEST_F(LoginScreenTest, TransportFailureShowsTheErrorAfterItsPrefix) {
    // With the mobile login route missing, the sign-in goes on to the site's ordinary pages and
    // posts to the WordPress form. The two HTML pages are scripted with nothing of use in them.
    site->script("POST", kMobile + "/login", SiteReply::empty(404));
    site->script("GET", "/", SiteReply::html("<p>rien</p>"));
    site->script("GET", "/espace-membre", SiteReply::html("<p>rien</p>"));
    // The connection to the WordPress login page is cut before it answers.
    site->script("POST", "/wp-login.php", SiteReply{.status = 200, .hang = true});
    auto state = makeState();
    state->setUsername("camille");
    state->setPassword("x");
    state->submit();
    // The request has to be at the site before the site goes away; otherwise the connection would
    // be refused at the start instead of being cut while waiting.
    ASSERT_TRUE(waitUntil([&] { return !site->requestsTo("/wp-login.php").isEmpty(); }));
    // Destroying the site cuts the request it was holding, which is the failure under test. From
    // here on `site` is null and must not be used.
    site.reset();
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().startsWith("Erreur: ")) << shown.last().toStdString();
}

TEST_F(LoginScreenTest, OauthFailuresShowTheirTexts) {
    struct Case {
        SiteReply start;
        bool launcherAccepts;
        QString expected;
    };
    // The first start answer lacks the state and the second has a plain http address, and both
    // count as invalid. The third is good but the launcher refuses it. The fourth is an error from
    // the site, whose own message is shown without a prefix.
    const QList<Case> cases = {
        {SiteReply::json(QJsonObject{{"authorize_url", "https://login.example.com/a"}}), true,
         "Réponse OAuth invalide."},
        {SiteReply::json(QJsonObject{{"state", "s1"}, {"authorize_url", "http://login.example.com/a"}}), true,
         "Réponse OAuth invalide."},
        {SiteReply::json(QJsonObject{{"state", "s1"}, {"authorize_url", "https://login.example.com/a"}}),
         false, "Impossible d’ouvrir le navigateur."},
        {SiteReply::wpError(400, "x", "Fournisseur de connexion inconnu."), true,
         "Fournisseur de connexion inconnu."},
    };
    for (const Case &c : cases) {
        site->script("POST", kMobile + "/oauth/start", c.start);
        launcher.accept = c.launcherAccepts;
        auto state = makeState();
        // Turns oauthLoading on before it returns, so the check below needs no wait, and the wait
        // after it cannot pass before the sign-in has begun.
        state->oauthLogin("google");
        EXPECT_TRUE(state->oauthLoading());
        ASSERT_TRUE(waitUntil([&] { return !state->oauthLoading(); }));
        // `shown` is not cleared between cases, so the newest text is the one compared.
        EXPECT_EQ(shown.last(), c.expected);
    }
    // Only the https page was ever handed to the browser.
    for (const QUrl &url : launcher.launched)
        EXPECT_EQ(url.scheme(), "https");
}

TEST_F(LoginScreenTest, OauthSignInPollsUntilTheSiteSignsTheMemberIn) {
    site->script(
        "POST", kMobile + "/oauth/start",
        SiteReply::json(QJsonObject{{"state", "s1"}, {"authorize_url", "https://login.example.com/a"}}));
    // The first poll is told to wait (202, pending) and the next one gets the success scripted
    // below, so the sign-in must ask at least twice.
    site->scriptOnce("GET", kMobile + "/oauth/complete",
                     SiteReply::json(QJsonObject{{"pending", true}}, 202));
    // A session the site knows: one it does not would be ended at the member's first reload.
    const QByteArray session = site->store<SiteAccounts>().openSession(1).toUtf8();
    // The answer that ends the polling brings the session in its Set-Cookie header, as a site does
    // for a browser.
    site->script("GET", kMobile + "/oauth/complete",
                 SiteReply::json(QJsonObject{{"success", true}})
                     .withHeader("Set-Cookie", "wordpress_logged_in_zvrstandin=" + session + "; path=/"));
    auto state = makeState();
    QSignalSpy succeeded(state.get(), &LoginScreenState::loginSucceeded);
    state->oauthLogin("microsoft");
    // Neither kind of sign-in can start while this one runs.
    state->setUsername("camille");
    state->setPassword("motdepasse");
    state->submit();
    state->oauthLogin("google");
    ASSERT_TRUE(waitUntil([&] { return !state->oauthLoading(); }));
    EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl("https://login.example.com/a")});
    // One start request and no password request: the submit() and the second oauthLogin() above
    // were dropped, not queued for later. The exact list of texts below shows that they were
    // dropped silently.
    EXPECT_EQ(site->requestsTo(kMobile + "/oauth/start").size(), 1);
    EXPECT_TRUE(site->requestsTo(kMobile + "/login").isEmpty());
    EXPECT_EQ(shown, (QStringList{"Finalisez la connexion dans le navigateur, l’app se connectera ensuite…",
                                  "Connexion réussie."}));
    EXPECT_EQ(succeeded.count(), 1);
}

TEST_F(LoginScreenTest, ClosingThePageDuringOauthShowsNothingLater) {
    site->script(
        "POST", kMobile + "/oauth/start",
        SiteReply::json(QJsonObject{{"state", "s1"}, {"authorize_url", "https://login.example.com/a"}}));
    // Scripted for good, not once: the poll is told to wait each time, so it can end by its
    // deadline alone.
    site->script("GET", kMobile + "/oauth/complete", SiteReply::json(QJsonObject{{"pending", true}}, 202));
    auto state = makeState();
    state->oauthLogin("google");
    // The first text is the request to finish in the browser, so the page closes after the browser
    // was opened and while the sign-in is still unfinished.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    state.reset();
    // The poll goes on to its deadline and ends there, silently.
    spinFor(2500);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(LoginScreenTest, ViewShowsRequiredFieldsAndSubmitsOnEnter) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Account/LoginScreen.qml"), QSize(900, 720));
    ASSERT_NE(view.root(), nullptr);
    auto *submit = view.find("submitButton");
    auto *password = view.find("passwordField");
    ASSERT_NE(submit, nullptr);
    ASSERT_NE(password, nullptr);
    auto *state = view.root()->property("state").value<LoginScreenState *>();
    ASSERT_NE(state, nullptr);

    // Emits the button's signal directly, without mouse or focus, so this part tests the page's
    // handler alone.
    QMetaObject::invokeMethod(submit, "clicked");
    EXPECT_EQ(state->usernameError(), "Champ requis");

    // The name is set through the state and the password typed into its field, so the check of
    // password() proves that the field writes back to the state.
    state->setUsername("camille");
    password->forceActiveFocus();
    for (const char c : std::string("motdepasse"))
        QTest::keyClick(view.window, c);
    EXPECT_EQ(state->password(), "motdepasse");
    QTest::keyClick(view.window, Qt::Key_Return);
    // Key events are delivered before keyClick returns, so the sign-in has already started here.
    EXPECT_TRUE(state->loading());
    ASSERT_TRUE(QmlView::waitFor([&] { return !state->loading(); }, 10000));
    EXPECT_EQ(shown.last(), "Connexion réussie.");
}

/// The member's browser: it trusts the throw-away certificate, as the member does once his browser
/// asks, and nothing else of the client.
class Browser {
public:
    explicit Browser(const QSslCertificate &trusted) {
        // A copy of the default settings: the extra certificate applies to this browser's requests
        // alone, and the client under test does not come to trust it.
        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls.addCaCertificate(trusted);
    }
    /// The page's text; "" when it could not be had.
    QString get(const QUrl &url) {
        QNetworkRequest request(url);
        request.setSslConfiguration(m_tls);
        QNetworkReply *reply = m_network.get(request);
        // The wait runs the event loop, so the client's own polling goes on while a page loads.
        QmlView::waitFor([reply] { return reply->isFinished(); }, 10000);
        // A request still running after 10 seconds gives the same empty text as a failed one.
        const QString page = reply->isFinished() && reply->error() == QNetworkReply::NoError
                                 ? QString::fromUtf8(reply->readAll())
                                 : QString();
        reply->deleteLater();
        return page;
    }

private:
    QNetworkAccessManager m_network;
    QSslConfiguration m_tls;
};

TEST_F(LoginScreenTest, TheBrowserSignInRunsEndToEndOnTheStandInsHttpsPages) {
    const std::optional<QSslConfiguration> tls = throwawayTls(tempDir.path());
    ASSERT_TRUE(tls);
    ASSERT_TRUE(site->listenTls(*tls));
    // Time for the browser's pages; the poll still asks every few milliseconds.
    WpApiServiceTesting::OauthClock clock;
    clock.pollInterval = std::chrono::milliseconds(20);
    clock.deadline = std::chrono::milliseconds(60000);
    // Replaces the clock from SetUp before the sign-in starts: its 2 seconds could run out while
    // the pages load. TearDown resets this one too.
    WpApiServiceTesting::setOauthClock(clock);
    auto state = makeState();
    QSignalSpy succeeded(state.get(), &LoginScreenState::loginSucceeded);
    state->oauthLogin("google");
    ASSERT_TRUE(waitUntil([&] { return !launcher.launched.isEmpty(); }));

    // The system browser opens the provider's page: the stand-in's own, over https.
    const QUrl authorize = launcher.launched.first();
    EXPECT_EQ(authorize.scheme(), "https");
    EXPECT_EQ(authorize.host(), "127.0.0.1");
    // The query is left out of the comparison because it differs from run to run; the browser
    // below still opens the full address.
    EXPECT_EQ(authorize.toString(QUrl::RemoveQuery), site->tlsOrigin() + "/oauth-stand-in/authorize");
    Browser browser(tls->localCertificate());
    const QString page = browser.get(authorize);
    ASSERT_TRUE(page.contains("Choisissez le membre")) << page.toStdString();
    // Captures the link that ends in login=camille; excluding quotes keeps the match inside one
    // href, so another member's link before it is not swallowed.
    static const QRegularExpression camille(QStringLiteral("href=\"([^\"]*login=camille)\""));
    const QRegularExpressionMatch link = camille.match(page);
    ASSERT_TRUE(link.hasMatch()) << page.toStdString();
    EXPECT_EQ(succeeded.count(), 0) << "nothing before the member chose";
    // The address was cut out of HTML, where & is written as &amp;amp;, so it is decoded first:
    // "a=1&amp;amp;login=camille" becomes "a=1&amp;login=camille". It is then resolved against the
    // page it came from, which also allows a relative link.
    const QString approved = browser.get(authorize.resolved(QUrl(link.captured(1).replace("&amp;", "&"))));
    EXPECT_TRUE(approved.contains("Connexion réussie")) << approved.toStdString();

    // The poll hears of it: the member is signed in, with the site's cookies.
    ASSERT_TRUE(waitUntil([&] { return !state->oauthLoading(); }));
    EXPECT_EQ(succeeded.count(), 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), "Connexion réussie.");
    EXPECT_TRUE(MemberSession::instance().signedIn());
    // The number is the one the site gives the member chosen on the page, so this ties the session
    // to that choice and not just to some sign-in.
    EXPECT_EQ(MemberSession::instance().userId(), 1);
}

TEST_F(LoginScreenTest, TheKeysRunFromTheFirstFieldToTheButton) {
    QmlView view(QStringLiteral("qrc:/Zentrovia/Account/LoginScreen.qml"), QSize(900, 720));
    ASSERT_NE(view.root(), nullptr);
    auto *state = view.root()->property("state").value<LoginScreenState *>();
    ASSERT_NE(state, nullptr);
    QQuickItem *username = view.find("usernameField");
    QQuickItem *password = view.find("passwordField");
    QQuickItem *remember = view.find("rememberBox");
    QQuickItem *submit = view.find("submitButton");
    ASSERT_TRUE(username && password && remember && submit);

    // The page opens with the keys in its first field; Enter there moves on to the password.
    ASSERT_TRUE(QmlView::waitFor([&] { return username->hasActiveFocus(); }));
    for (const char c : std::string("camille"))
        QTest::keyClick(view.window, c);
    QTest::keyClick(view.window, Qt::Key_Return);
    EXPECT_TRUE(password->hasActiveFocus());
    // Enter in the first field must not submit, although the password is still empty and would be
    // refused anyway.
    EXPECT_FALSE(state->loading());
    for (const char c : std::string("motdepasse"))
        QTest::keyClick(view.window, c);
    EXPECT_EQ(state->username(), "camille");
    EXPECT_EQ(state->password(), "motdepasse");

    // Tab goes on to the box and the button; Enter on the button signs in.
    QTest::keyClick(view.window, Qt::Key_Tab);
    EXPECT_TRUE(remember->hasActiveFocus());
    QTest::keyClick(view.window, Qt::Key_Tab);
    // Stops the test if the focus is elsewhere, since the Enter below would then act on another
    // item.
    ASSERT_TRUE(submit->hasActiveFocus());
    QTest::keyClick(view.window, Qt::Key_Return);
    EXPECT_TRUE(state->loading());
    ASSERT_TRUE(QmlView::waitFor([&] { return !state->loading(); }, 10000));
    EXPECT_EQ(shown.last(), "Connexion réussie.");
}

} // namespace
