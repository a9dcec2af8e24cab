#include "platform/preferences.h"
#include "services/wp_api_service_testing.h"
#include "support/test_support.h"
#include "utils/app_error.h"

#include <QJsonArray>
#include <QJsonDocument>

using T = WpApiServiceTesting;

namespace {

// The same key names the jar in the protected store and in the older preferences, which lets the
// migration test put a value in one and look for it in the other.
const QString kJarKey = QStringLiteral("zvr_wp_cookie_map_v1");

QUrl uri(const QString &path) {
    return T::siteUri(path);
}

// Each line becomes its own Set-Cookie header. They can't be joined with commas as other repeated
// headers can, because an Expires date holds a comma itself.
HttpReply replyWithCookies(const QList<QByteArray> &lines) {
    HttpReply reply;
    reply.status = 200;
    for (const QByteArray &line : lines)
        reply.headers.append({"Set-Cookie", line});
    return reply;
}

// ---- settings and static helpers ----------------------------------------------------------------

TEST(TransportSettings, OriginLosesOneTrailingSlash) {
    const QList<std::pair<QString, QString>> cases = {
        {"https://www.zentrovia.fr", "https://www.zentrovia.fr"},
        {"https://www.zentrovia.fr/", "https://www.zentrovia.fr"},
        {"https://www.zentrovia.fr//", "https://www.zentrovia.fr/"},
        {"  https://www.zentrovia.fr/  ", "https://www.zentrovia.fr"},
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
    };
    for (const auto &[setting, expected] : cases) {
        T::setSettings(setting);
        EXPECT_EQ(WpApiService::origin(), expected) << setting.toStdString();
    }
    // The API path is appended to the shortened origin, so a setting with a trailing slash gives
    // no double slash before wp-json.
    T::setSettings("https://www.zentrovia.fr/");
    EXPECT_EQ(WpApiService().baseUrl(), "https://www.zentrovia.fr/wp-json/wp/v2");
    // Settings outlive the test that made them; without this call the next test would start with
    // this origin.
    T::restoreSettings();
}

TEST(TransportSettings, HostOverrideAndImageHeaders) {
    // An override made of blanks counts as none, so no host header is added for images.
    T::setSettings("https://www.zentrovia.fr", "  ");
    EXPECT_FALSE(WpApiService::hostOverride().has_value());
    EXPECT_TRUE(WpApiService::imageHeaders().isEmpty());
    T::setSettings("https://www.zentrovia.fr", " zentrovia.fr ");
    EXPECT_EQ(WpApiService::hostOverride().value_or(""), "zentrovia.fr");
    EXPECT_EQ(WpApiService::imageHeaders(), (QMap<QString, QString>{{"host", "zentrovia.fr"}}));
    T::restoreSettings();
}

TEST(TransportSettings, RemapMediaUrl) {
    struct Case {
        QString origin, url, expected;
    };
    const QList<Case> cases = {
        {"https://www.zentrovia.fr", "   ", ""},
        {"https://www.zentrovia.fr", " http://zentrovia.local/wp-content/a.jpg ",
         "https://www.zentrovia.fr/wp-content/a.jpg"},
        {"https://www.zentrovia.fr", "https://zentrovia.local/b.png", "https://www.zentrovia.fr/b.png"},
        {"http://127.0.0.1:8787/", "http://zentrovia.local/c.png", "http://127.0.0.1:8787/c.png"},
        {"https://www.zentrovia.fr:443", "http://zentrovia.local/d.png", "https://www.zentrovia.fr/d.png"},
        {"https://www.zentrovia.fr", "https://cdn.example.com/e.png ", "https://cdn.example.com/e.png"},
        {"not a url", " http://zentrovia.local/f.png", "http://zentrovia.local/f.png"},
    };
    for (const Case &c : cases) {
        // The third setting is the host whose URLs get rewritten; the empty second one means no
        // host override.
        T::setSettings(c.origin, {}, "zentrovia.local");
        EXPECT_EQ(WpApiService::remapMediaUrl(c.url), c.expected) << c.url.toStdString();
    }
    // The settings are still those of the last row, with an unusable origin, so the address comes
    // back trimmed and otherwise as it was.
    EXPECT_EQ(WpApiService::remapSiteUrlForWebView("  https://zentrovia.local/x  "),
              "https://zentrovia.local/x");
    T::restoreSettings();
}

// Numbers are cut toward zero (3.9 gives 3, -3.9 gives -3) and clamped to the 64-bit range. Text
// is trimmed and read as a whole decimal or 0x integer: "-0x1f" is -(1*16+15) = -31, while "3.5"
// and "0x" give 0. Text too large for 64 bits also gives 0, unlike the number 1e300, which gives
// the maximum. The literal 9007199254740993.0 is 2^53+1, which a double can't hold, so it is
// already 9007199254740992 before the call.
TEST(TransportSettings, JsonInt) {
    const QList<std::pair<QJsonValue, qint64>> cases = {
        {QJsonValue(12), 12},
        {QJsonValue(" 12 "), 12},
        {QJsonValue(3.9), 3},
        {QJsonValue(-3.9), -3},
        {QJsonValue("-7"), -7},
        {QJsonValue("0x1F"), 31},
        {QJsonValue("-0x1f"), -31},
        {QJsonValue("0x0x1"), 0},
        {QJsonValue("0x"), 0},
        {QJsonValue("3.5"), 0},
        {QJsonValue("douze"), 0},
        {QJsonValue(""), 0},
        {QJsonValue(true), 0},
        {QJsonValue(QJsonValue::Null), 0},
        {QJsonValue(QJsonValue::Undefined), 0},
        {QJsonValue(QJsonArray{1}), 0},
        {QJsonValue(QJsonObject{{"a", 1}}), 0},
        {QJsonValue(9007199254740993.0), 9007199254740992},
        // Beyond the integers: the nearest end, never an overflowing cast.
        {QJsonValue(1e300), std::numeric_limits<qint64>::max()},
        {QJsonValue(-1e300), std::numeric_limits<qint64>::min()},
        {QJsonValue(9.3e18), std::numeric_limits<qint64>::max()},
        {QJsonValue(-9223372036854775808.0), std::numeric_limits<qint64>::min()},
        {QJsonValue(qint64(9223372036854775807)), std::numeric_limits<qint64>::max()},
        {QJsonValue(std::numeric_limits<double>::infinity()), 0},
        {QJsonValue("99999999999999999999"), 0},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(WpApiService::jsonInt(value), expected) << Json::textOf(value).toStdString();
}

// The charset parameter decides the decoding, with or without quotes around its value. Without one
// the bytes are read as UTF-8.
TEST(TransportSettings, ReadBodyCharsets) {
    const QByteArray latin1 = "caf\xe9";
    EXPECT_EQ(SiteTransport::readBody(latin1, "text/html; charset=ISO-8859-1"), QString::fromUtf8("café"));
    EXPECT_EQ(SiteTransport::readBody(latin1, "text/html; charset=\"latin1\""), QString::fromUtf8("café"));
    // The byte E9 is é in Latin-1 but the start of an unfinished sequence in UTF-8, so it decodes
    // to the replacement character U+FFFD, whose UTF-8 bytes are EF BF BD.
    EXPECT_EQ(SiteTransport::readBody(latin1, "text/html"), QString::fromUtf8("caf\xef\xbf\xbd"));
    EXPECT_EQ(SiteTransport::readBody("caf\xc3\xa9", "application/json; charset=UTF-8"),
              QString::fromUtf8("café"));
}

TEST(TransportSettings, FormEncoding) {
    EXPECT_EQ(SiteTransport::encodeForm({}), QByteArray());
    EXPECT_EQ(SiteTransport::encodeForm({{"action", "zentrovia_member_logout"}}),
              "action=zentrovia_member_logout");
    // A space becomes "+", so a real "+" has to become %2B or it would be read back as a space. An
    // empty value leaves the bare name without "=", and the apostrophe, "*" and "~" stay as they
    // are.
    EXPECT_EQ(SiteTransport::encodeForm({{"a", "l'été x"}, {"vide", ""}, {"b", "1+1=2&*~"}}),
              "a=l'%C3%A9t%C3%A9+x&vide&b=1%2B1%3D2%26*~");
}

// ---- the cookie jar -----------------------------------------------------------------------------

class JarTest : public SiteTest {};

// Setting a known name again replaces its value in place: a, b, a gives "a=3; b=2", not b first.
// An empty jar gives no value at all rather than an empty string.
TEST_F(JarTest, HeaderKeepsFirstInsertionOrder) {
    EXPECT_FALSE(T::cookieHeader().has_value());
    T::setCookie("a", "1");
    T::setCookie("b", "2");
    T::setCookie("a", "3");
    EXPECT_EQ(T::cookieHeader().value_or(""), "a=3; b=2");
}

// Only the part before the first semicolon names the cookie, so the "=" in "path=/" can't rescue
// "novalue". That part is split at its first "=", which keeps "va=lue" whole, and lines with no
// name are skipped. Quotes and percent codes stay as received, because the site expects its own
// bytes back. The comma in the last line starts no second cookie.
TEST_F(JarTest, SetCookieParsing) {
    T::saveCookiesFromResponse(replyWithCookies({
        "novalue; path=/",
        "=orphan",
        "",
        " name = va=lue ; Expires=Thu, 01 Jan 2099 00:00:00 GMT; Path=/",
        "quoted=\"abc\"; HttpOnly",
        "wordpress_logged_in_abc=tok%7C1; path=/; secure, other=ignored",
    }));
    const QList<std::pair<QString, QString>> expected = {
        {"name", "va=lue"}, {"quoted", "\"abc\""}, {"wordpress_logged_in_abc", "tok%7C1"}};
    EXPECT_EQ(T::jar(), expected);
}

// Max-Age=0 deletes: the stored login goes, and the test cookie, which was not in the jar, isn't
// added with the value "deleted". Max-Age=60 is an ordinary update, so zv_visit becomes 2. The
// session check reads the same jar and turns false at once.
TEST_F(JarTest, AnExpiringLineRemovesTheCookieInsteadOfStoringIt) {
    T::setCookie("wordpress_logged_in_abc", "camille%7C1");
    T::setCookie("zv_visit", "1");
    T::saveCookiesFromResponse(replyWithCookies({
        "wordpress_logged_in_abc=+; expires=Thu, 01-Jan-1970 00:00:01 GMT; Max-Age=0; path=/",
        "wordpress_test_cookie=deleted; Max-Age=0",
        "zv_visit=2; Max-Age=60",
    }));
    const QList<std::pair<QString, QString>> expected = {{"zv_visit", "2"}};
    EXPECT_EQ(T::jar(), expected);
    EXPECT_FALSE(WpApiService::hasWpSession());
}

// A session cookie is named exactly "wordpress_logged_in" or continues with an underscore. A plain
// prefix test would wrongly accept "wordpress_logged_inx".
TEST_F(JarTest, HasWpSession) {
    const QList<std::pair<QString, bool>> cases = {
        {"wordpress_logged_in", true},       {"wordpress_logged_in_", true},
        {"wordpress_logged_in_5f3a", true},  {"wordpress_logged_inx", false},
        {"wordpress_logged_in-5f3a", false}, {"wordpress_sec_5f3a", false},
    };
    for (const auto &[name, expected] : cases) {
        // Without this a matching cookie from an earlier row would make the later false rows come
        // out true.
        T::resetJar();
        T::setCookie(name, "v");
        EXPECT_EQ(WpApiService::hasWpSession(), expected) << name.toStdString();
    }
}

// The names are chosen out of alphabetical order: a plain QJsonObject sorts its keys and would
// write alpha first, losing the order of the Cookie header. An empty jar removes the entry instead
// of storing "{}", so an old login can't come back at the next load.
TEST_F(JarTest, PersistWritesOrderedJsonAndRemovesWhenEmpty) {
    T::setCookie("zeta", "1");
    T::setCookie("alpha", "2");
    runSync(T::persistCookies());
    EXPECT_EQ(store.entries.value(kJarKey), R"({"zeta":"1","alpha":"2"})");
    T::resetJar();
    runSync(T::persistCookies());
    EXPECT_FALSE(store.entries.contains(kJarKey));
}

// Nothing loads the jar here but the request itself. The number 2 stored for alpha is taken as the
// text "2".
TEST_F(JarTest, StoredJarLoadsInOrderOnFirstRequest) {
    store.entries.insert(kJarKey, R"({"zeta":"1","alpha":2,"wordpress_logged_in_x":"tok"})");
    site->script("GET", "/r", SiteReply::json(QJsonObject{}));
    runSync(T::getJson(uri("/r")));
    EXPECT_TRUE(WpApiService::hasWpSession());
    EXPECT_EQ(site->requests().last().header("cookie"), "zeta=1; alpha=2; wordpress_logged_in_x=tok");
}

// The load finds nothing in the protected store, takes the value from the preferences, writes it
// to the store and removes the old copy. The login thus no longer sits in plain preferences.
TEST_F(JarTest, LegacyPreferenceMovesIntoProtectedStorage) {
    Preferences::instance().setString(kJarKey, R"({"wordpress_logged_in_x":"tok"})");
    runSync(T::ensureCookiesLoaded());
    EXPECT_TRUE(WpApiService::hasWpSession());
    EXPECT_EQ(store.entries.value(kJarKey), R"({"wordpress_logged_in_x":"tok"})");
    EXPECT_FALSE(Preferences::instance().contains(kJarKey));
}

// Broken JSON, a JSON array and blanks all count as an empty jar, and the load still counts as
// done.
TEST_F(JarTest, UnusableStoredJarIsIgnoredAndNotReadAgain) {
    for (const QString &stored :
         {QStringLiteral("{not json"), QStringLiteral("[1,2]"), QStringLiteral("   ")}) {
        // Resetting the jar also forgets that it was loaded; otherwise the second and third rows
        // would see no read at all instead of one.
        T::resetJar();
        store.reads = 0;
        store.entries.insert(kJarKey, stored);
        runSync(T::ensureCookiesLoaded());
        runSync(T::ensureCookiesLoaded());
        EXPECT_TRUE(T::jar().isEmpty()) << stored.toStdString();
        EXPECT_EQ(store.reads, 1);
    }
}

TEST_F(JarTest, ConcurrentFirstRequestsShareOneLoad) {
    // The delay keeps the first load pending while the second request starts, so that both wait
    // for the same read.
    store.delayMs = 50;
    store.entries.insert(kJarKey, R"({"a":"1"})");
    site->script("GET", "/r", SiteReply::json(QJsonObject{}));
    // A coroutine lambda finds its captures through the lambda object, so it is kept in a named
    // variable that lives until runSync returns. The tasks start as soon as they are called, so
    // both are under way before the first co_await.
    auto both = [&]() -> QCoro::Task<> {
        auto first = T::getJson(uri("/r"));
        auto second = T::getJson(uri("/r"));
        co_await first;
        co_await second;
    };
    runSync(both());
    EXPECT_EQ(store.reads, 1);
    // An assertion that ends the test, since the lines below index both requests.
    ASSERT_EQ(site->requests().size(), 2);
    EXPECT_EQ(site->requests().at(0).header("cookie"), "a=1");
    EXPECT_EQ(site->requests().at(1).header("cookie"), "a=1");
}

// A failed load must stop the request: sending it without the stored cookies would make a
// signed-in user look signed out. The failure isn't remembered as a finished load, so the next
// request reads the store again.
TEST_F(JarTest, StorageFailureFailsTheRequestAndTheNextOneRetries) {
    store.failuresLeft = 1;
    store.entries.insert(kJarKey, R"({"old":"1","shared":"stored"})");
    site->script("GET", "/r", SiteReply::json(QJsonObject{}));
    EXPECT_THROW(runSync(T::getJson(uri("/r"))), AppError);
    EXPECT_TRUE(site->requests().isEmpty());

    // A sign-in between the failed load and the next one keeps its cookies.
    T::setCookie("wordpress_logged_in_new", "fresh");
    T::setCookie("shared", "login");
    runSync(T::getJson(uri("/r")));
    // The failed read counts too. The merge takes the stored order first and lets the cookies
    // already in memory win: "shared" keeps its stored second place with the value "login", and
    // the new session cookie goes last.
    EXPECT_EQ(store.reads, 2);
    EXPECT_EQ(site->requests().last().header("cookie"), "old=1; shared=login; wordpress_logged_in_new=fresh");
}

// ---- the request helpers --------------------------------------------------------------------------

class HelperTest : public SiteTest {};

// For a GET only 200 is a success among these rows; even 201 and 204 are errors. An empty body
// gives the short text with the status, whatever the status. A page of HTML, or a 5xx with some
// body, gives the "indisponible" text instead. A 200 may hold a bare JSON string, not just an
// object.
TEST_F(HelperTest, GetJsonStatusAndErrorTexts) {
    struct Case {
        SiteReply reply;
        QString error; // empty: success
    };
    const QList<Case> cases = {
        {SiteReply::rawJson("\"texte\""), {}},
        {SiteReply::rawJson("{}", 201), "Erreur du site (201)."},
        {SiteReply::empty(204), "Erreur du site (204)."},
        {SiteReply::empty(503), "Erreur du site (503)."},
        {SiteReply::rawJson(R"({"code":"indisponible"})", 503),
         "Le site est indisponible (503). Réessayez plus tard."},
        {SiteReply::empty(403), "Erreur du site (403)."},
        {SiteReply::rawJson(R"({"message":null})", 403), "Erreur du site (403)."},
        // A site that fails, or a page where JSON was due, is the site's failure, never its page.
        {SiteReply::html("<h1>Erreur</h1>", 500), "Le site est indisponible (500). Réessayez plus tard."},
        {SiteReply::wpError(500, "internal_server_error", "<p>Erreur critique.</p>"),
         "Le site est indisponible (500). Réessayez plus tard."},
        {SiteReply::html("<html><body><h1>Accès refusé</h1></body></html>", 403),
         "Le site est indisponible (403). Réessayez plus tard."},
    };
    // The same answers from a route of WordPress and from one of the site's own.
    for (const QString &path : {QStringLiteral("/r"), QStringLiteral("/wp-json/zentrovia/v1/r")}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(path.toStdString() + " " + c.error.toStdString());
            site->script("GET", path, c.reply);
            if (c.error.isEmpty())
                EXPECT_EQ(runSync(T::getJson(uri(path))).toString(), "texte");
            else
                EXPECT_APP_ERROR(runSync(T::getJson(uri(path))), c.error);
        }
    }
}

// Only the site's own routes have their message shown; postJson on "/p" gets the general text for
// a similar reply. Tags are dropped, entities decoded and runs of blanks joined, so the line break
// and two spaces become one space. The 5000 letters are cut to 199 plus an ellipsis, 200
// characters in all. A numeric message is shown as its digits.
TEST_F(HelperTest, SiteRoutesMessagesReadAsOneBoundedPlainLine) {
    const QList<std::pair<SiteReply, QString>> cases = {
        {SiteReply::wpError(400, "bad", "<strong>Refusé</strong> :\n  trop &amp; tard"),
         "Refusé : trop & tard"},
        {SiteReply::wpError(400, "long", QString(5000, QLatin1Char('x'))),
         QString(199, QLatin1Char('x')) + QChar(0x2026)},
        {SiteReply::rawJson(R"({"message":42})", 400), "42"},
    };
    for (const auto &[reply, expected] : cases) {
        site->script("GET", "/wp-json/zentrovia/v1/r", reply);
        EXPECT_APP_ERROR(runSync(T::getJson(uri("/wp-json/zentrovia/v1/r"))), expected);
    }
}

TEST_F(HelperTest, GetJsonRejectsBodiesThatAreNotJson) {
    // A cache or a firewall answering 200 with its own page: the site failed, in French.
    for (const SiteReply &reply : {SiteReply::html("<html></html>"), SiteReply::text("")}) {
        site->script("GET", "/r", reply);
        EXPECT_APP_ERROR(runSync(T::getJson(uri("/r"))),
                         "Le site a envoyé une réponse illisible. Réessayez plus tard.");
    }
}

// Unlike a GET, a POST takes 201 and 204 as successes. An empty 204 has no object to return, so
// the caller gets {success: true}; any other 2xx must hold a JSON object, and a 201 with only
// blanks is unreadable.
TEST_F(HelperTest, PostJsonJudgement) {
    struct Case {
        SiteReply reply;
        QString error;     // empty: success
        bool plainSuccess; // the {success: true} map
    };
    const QString unreadable = QStringLiteral("Le site a envoyé une réponse illisible. Réessayez plus tard.");
    const QList<Case> cases = {
        {SiteReply::empty(204), {}, true},
        {SiteReply::rawJson(R"({"id":5})", 201), {}, false},
        // A 2xx that is not the object a route answers is no success: `false` is not "sent".
        {SiteReply::rawJson("[1,2]"), unreadable, false},
        {SiteReply::rawJson("false"), unreadable, false},
        {SiteReply::rawJson("  ", 201), unreadable, false},
        {SiteReply::html("<html>Cache</html>"), unreadable, false},
        {SiteReply::rawJson(R"({"code":"forbidden"})", 403), "Erreur du site (403).", false},
        {SiteReply::rawJson(R"({"message":"Refusé"})", 400), "Erreur du site (400).", false},
        {SiteReply::empty(500), "Erreur du site (500).", false},
        {SiteReply::empty(409), "Erreur du site (409).", false},
        {SiteReply::html("<html>Bad gateway</html>", 502),
         "Le site est indisponible (502). Réessayez plus tard.", false},
    };
    for (const Case &c : cases) {
        site->script("POST", "/p", c.reply);
        // The success rows give {} for the error, which is a null QString, while the failing rows
        // carry a text.
        if (c.error.isNull()) {
            const QJsonObject result = runSync(T::postJson(uri("/p"), {}));
            if (c.plainSuccess)
                EXPECT_EQ(result, (QJsonObject{{"success", true}}));
            else
                EXPECT_EQ(result.value("id").toInt(), 5);
        } else {
            EXPECT_APP_ERROR(runSync(T::postJson(uri("/p"), {})), c.error);
        }
    }
}

TEST_F(HelperTest, PostJsonSendsOrderedUtf8BodyAndHeaders) {
    // The address stays that of the local site while the Host header names another host, which is
    // how a site is reached by address under its public name.
    T::setSettings(site->origin(), "zentrovia.fr");
    T::setCookie("wordpress_logged_in_x", "tok");
    runSync(T::ensureCookiesLoaded());
    site->script("POST", "/p", SiteReply::json(QJsonObject{{"ok", true}}));
    OrderedJsonObject body{{"zeta", "🎮 Salut"}, {"alpha", 3}};
    runSync(T::postJson(uri("/p"), body));
    const SiteRequest request = site->requests().last();
    EXPECT_EQ(request.body,
              QByteArray(R"({"zeta":")") + QByteArray("\xf0\x9f\x8e\xae Salut") + R"(","alpha":3})");
    EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.header("host"), "zentrovia.fr");
    EXPECT_EQ(request.header("cookie"), "wordpress_logged_in_x=tok");
}

// With an empty jar the header is absent, not sent empty, and without an override the Host is that
// of the address.
TEST_F(HelperTest, NoCookieHeaderWithAnEmptyJar) {
    site->script("GET", "/r", SiteReply::json(QJsonObject{}));
    runSync(T::getJson(uri("/r")));
    EXPECT_TRUE(site->requests().last().headerValues("cookie").isEmpty());
    EXPECT_NE(site->requests().last().header("host"), "zentrovia.fr");
}

// A form post hands the status back for the caller to judge, so a 400 is a result here and not an
// exception.
TEST_F(HelperTest, PostFormGivesAnyStatusAndEncodesFields) {
    site->script("POST", "/f", SiteReply::html("<p>non</p>", 400));
    EXPECT_EQ(runSync(T::postForm(uri("/f"), {{"nom", "l'été"}, {"vide", ""}})), 400);
    const SiteRequest request = site->requests().last();
    EXPECT_EQ(request.body, "nom=l'%C3%A9t%C3%A9&vide");
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
    // The scripted reply stays until it is replaced, so a second post gets 400 again. No fields
    // means an empty body.
    EXPECT_EQ(runSync(T::postForm(uri("/f"), {})), 400);
    EXPECT_TRUE(site->requests().last().body.isEmpty());
}

// A DELETE is judged like a POST, an empty 204 giving {success: true}, but it sends neither a body
// nor a content type.
TEST_F(HelperTest, DeleteJsonSendsNoBody) {
    site->script("DELETE", "/d", SiteReply::empty(204));
    EXPECT_EQ(runSync(T::deleteJson(uri("/d"))), (QJsonObject{{"success", true}}));
    const SiteRequest request = site->requests().last();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_TRUE(request.headerValues("content-type").isEmpty());
    site->script("DELETE", "/d", SiteReply::rawJson(R"({"message":"Interdit"})", 403));
    EXPECT_APP_ERROR(runSync(T::deleteJson(uri("/d"))), "Erreur du site (403).");
}

// A 203 is accepted, so the check is wider than that of getJson, and the error has a wording of
// its own.
TEST_F(HelperTest, FetchHtml) {
    site->script("GET", "/page", SiteReply::html("<p>Bonjour</p>", 203));
    EXPECT_EQ(runSync(T::fetchHtml(uri("/page"))), "<p>Bonjour</p>");
    site->script("GET", "/page", SiteReply::html("<p>absent</p>", 404));
    EXPECT_APP_ERROR(runSync(T::fetchHtml(uri("/page"))), "Erreur HTTP (404) lors de la récupération HTML");
}

// A "+" in a query is commonly read as a space and "&" starts a new field, so both are encoded:
// "a+b c&d" becomes a%2Bb%20c%26d. A space is %20 here, not the "+" of a form body. The request at
// the end proves that the value survives the trip.
TEST_F(HelperTest, QueryIsPercentEncodedInOrder) {
    const QUrl url = T::siteUri("/wp-json/x", {{"search", "a+b c&d"}, {"page", "2"}});
    EXPECT_EQ(url.toEncoded(), site->origin().toUtf8() + "/wp-json/x?search=a%2Bb%20c%26d&page=2");
    site->script("GET", "/wp-json/x", SiteReply::json(QJsonObject{}));
    runSync(T::getJson(url));
    EXPECT_EQ(site->requests().last().queryValue("search"), "a+b c&d");
}

TEST_F(HelperTest, TransportFailurePassesThrough) {
    // The port must be read before the site is destroyed. Nothing listens on it afterwards, so the
    // connection fails without any HTTP status, and the error must keep its Transport kind.
    const quint16 port = site->port();
    site.reset();
    try {
        runSync(T::getJson(QUrl(QStringLiteral("http://127.0.0.1:%1/r").arg(port))));
        ADD_FAILURE() << "expected a transport failure";
    } catch (const AppError &e) {
        EXPECT_EQ(e.kind(), AppError::Kind::Transport);
    }
}

// ---- redirects never carry the login cookie to another origin ---------------------------------------

class RedirectTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // If this site weren't listening, its empty request list would prove nothing, so the setup
        // stops here.
        ASSERT_TRUE(other.listen());
        T::setCookie("wordpress_logged_in_x", "secret");
        // Loading merges the store into the jar and keeps the cookie set above, so the tests start
        // with a signed-in jar that is already loaded.
        runSync(T::ensureCookiesLoaded());
    }
    StandInSite other;
};

// The relative Location is resolved against the same site, and the cookie goes along with the
// second request as well.
TEST_F(RedirectTest, GetFollowsSameOriginRedirects) {
    site->script("GET", "/old", SiteReply::empty(302).withHeader("Location", "/new?x=1"));
    site->script("GET", "/new", SiteReply::json(QJsonObject{{"moved", true}}));
    EXPECT_TRUE(runSync(T::getJson(uri("/old"))).toObject().value("moved").toBool());
    EXPECT_EQ(site->requestsTo("/new").size(), 1);
    EXPECT_EQ(site->requestsTo("/new").first().header("cookie"), "wordpress_logged_in_x=secret");
}

// The redirect answer itself becomes the result, and 302 or 301 then fails the status check. No
// request at all reaches the other site, so neither the cookie nor the path is disclosed to it.
TEST_F(RedirectTest, GetStopsAtARedirectToAnotherOrigin) {
    site->script("GET", "/old",
                 SiteReply::empty(302).withHeader("Location", other.origin().toUtf8() + "/steal"));
    site->script("GET", "/page",
                 SiteReply::empty(301).withHeader("Location", other.origin().toUtf8() + "/steal"));
    EXPECT_APP_ERROR(runSync(T::getJson(uri("/old"))), "Erreur du site (302).");
    EXPECT_APP_ERROR(runSync(T::fetchHtml(uri("/page"))), "Erreur HTTP (301) lors de la récupération HTML");
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST_F(RedirectTest, PostAndDeleteFollowNoRedirect) {
    site->script("POST", "/p", SiteReply::text("", "", 302).withHeader("Location", "/target"));
    // A 307 or 308 asks the client to repeat the same method at the new address, so following it
    // would send the deletion a second time.
    site->script("DELETE", "/d",
                 SiteReply::text("", "", 307).withHeader("Location", other.origin().toUtf8() + "/x"));
    // The form post reports the 302 itself, leaving the caller to see that the site answered with
    // a redirect.
    EXPECT_EQ(runSync(T::postForm(uri("/p"), {{"a", "1"}})), 302);
    EXPECT_APP_ERROR(runSync(T::postJson(uri("/p"), {})), "Erreur du site (302).");
    EXPECT_APP_ERROR(runSync(T::deleteJson(uri("/d"))), "Erreur du site (307).");
    // Not even within the site: a DELETE is sent once, to the address it names.
    site->script("DELETE", "/d-local", SiteReply::text("", "", 308).withHeader("Location", "/target"));
    EXPECT_APP_ERROR(runSync(T::deleteJson(uri("/d-local"))), "Erreur du site (308).");
    EXPECT_TRUE(site->requestsTo("/target").isEmpty());
    EXPECT_TRUE(other.requests().isEmpty());
}

} // namespace
