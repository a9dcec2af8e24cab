// The stand-in site against the run's real WordPress: both seeded from fixtures.json under the same
// identifiers, both sent the same requests of WordPress's own routes; what the stand-in answers must
// be what WordPress answers (status, paging headers, the cookies that count, and every JSON member
// the stand-in sends, with its value).

#include "content_catalog.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "site_routes.h"
#include "support/real_wordpress.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Members whose values differ by nature: the avatars (gravatar hashes of the e-mail addresses). An
// error's `message` is compared too: WordPress here speaks English, as the stand-in does on its routes.
const QStringList kUncompared{QStringLiteral("avatar_urls"), QStringLiteral("author_avatar_urls")};

class StandInTruthTest : public RealWordPressTest {
protected:
    void SetUp() override {
        RealWordPressTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before wp.fixtures and wp.seeded are used.
        if (HasFatalFailure())
            return;
        site = std::make_unique<StandInSite>();
        registerAllRoutes(*site);
        seedContentFromFixtures(*site, wp.fixtures, wp.seeded);
        ASSERT_TRUE(site->listen());
    }

    /// Both sites' origins (and the stand-in's link and media hosts) made one.
    QString normalised(QString text) const {
        // The four origins become the same word, so a link to /a/ reads ORIGIN/a/ on both sides.
        // For JSON this runs on decoded strings, where slashes that JSON may escape are plain
        // again.
        for (const QString &origin : {wp.origin, site->origin(), QStringLiteral("https://zentrovia.local"),
                                      QStringLiteral("http://zentrovia.local")})
            text.replace(origin, QStringLiteral("ORIGIN"));
        return text;
    }
    // Walks the value down to its strings. Member names are kept as they are, and numbers,
    // booleans and null come back unchanged, so a wrong type still shows in the comparison.
    QJsonValue normalisedJson(const QJsonValue &value) const {
        if (value.isString())
            return normalised(value.toString());
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue &v : value.toArray())
                out.append(normalisedJson(v));
            return out;
        }
        if (value.isObject()) {
            QJsonObject out;
            const QJsonObject in = value.toObject();
            for (auto it = in.begin(); it != in.end(); ++it)
                out.insert(it.key(), normalisedJson(it.value()));
            return out;
        }
        return value;
    }
    // A body that is not JSON comes back as one string and not as an error. Its code and message
    // then read as empty, and it does not match an object or a list.
    QJsonValue decode(const RawReply &reply) const {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError)
            return QJsonValue(QString::fromUtf8(reply.body));
        return normalisedJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    }

    struct Exchange {
        RawReply real;
        RawReply standIn;
    };
    /// One request sent to both; `path` is the request target, `cookies` the cookie header for each.
    Exchange both(const QByteArray &method, const QString &path, const QByteArray &body = {},
                  const QList<std::pair<QByteArray, QByteArray>> &realHeaders = {},
                  const QList<std::pair<QByteArray, QByteArray>> &standInHeaders = {}) {
        // The form's content type goes along only with a body, so for a GET this list stays empty.
        // The two sites have separate header lists because each issues its own cookies and nonces.
        QList<std::pair<QByteArray, QByteArray>> form;
        if (!body.isEmpty())
            form.append(std::pair<QByteArray, QByteArray>(
                "content-type", "application/x-www-form-urlencoded; charset=utf-8"));
        return {rawRequest(method, wp.origin + path, form + realHeaders, body),
                rawRequest(method, site->origin() + path, form + standInHeaders, body)};
    }

    /// Every member the stand-in sends is in WordPress's reply with the same value; lists have the
    /// same length, element by element.
    void expectSubset(const QJsonValue &standIn, const QJsonValue &real, const QString &where) {
        if (standIn.isObject()) {
            ASSERT_TRUE(real.isObject()) << where.toStdString() << " is not an object at WordPress";
            const QJsonObject s = standIn.toObject();
            const QJsonObject r = real.toObject();
            for (auto it = s.begin(); it != s.end(); ++it) {
                if (kUncompared.contains(it.key()))
                    continue;
                const QString at = where + QLatin1Char('.') + it.key();
                EXPECT_TRUE(r.contains(it.key())) << at.toStdString() << " is not sent by WordPress";
                // A missing member is reported once above; going down with an undefined value
                // would report it a second time.
                if (r.contains(it.key()))
                    expectSubset(it.value(), r.value(it.key()), at);
            }
        } else if (standIn.isArray()) {
            ASSERT_TRUE(real.isArray()) << where.toStdString() << " is not a list at WordPress";
            const QJsonArray s = standIn.toArray();
            const QJsonArray r = real.toArray();
            ASSERT_EQ(s.size(), r.size()) << where.toStdString();
            for (qsizetype i = 0; i < s.size(); ++i)
                expectSubset(s[i], r[i], where + QStringLiteral("[%1]").arg(i));
        } else {
            // The values are wrapped in a list for the message because a JSON document holds a
            // list or an object at its top.
            EXPECT_EQ(standIn, real)
                << where.toStdString() << ": stand-in "
                << QJsonDocument(QJsonArray{standIn}).toJson(QJsonDocument::Compact).toStdString()
                << ", WordPress "
                << QJsonDocument(QJsonArray{real}).toJson(QJsonDocument::Compact).toStdString();
        }
    }

    /// Same status, same paging headers, and the stand-in's JSON within WordPress's.
    void expectSameJson(const QString &path) {
        SCOPED_TRACE(path.toStdString());
        const Exchange e = both("GET", path);
        EXPECT_EQ(e.standIn.status, e.real.status);
        for (const QByteArray &header : {QByteArray("x-wp-total"), QByteArray("x-wp-totalpages")})
            EXPECT_EQ(e.standIn.header(header), e.real.header(header)) << header.toStdString();
        expectSubset(decode(e.standIn), decode(e.real), QStringLiteral("reply"));
    }

    // Empty when the reply is not an object or has no code, for instance a list of posts.
    QString code(const RawReply &reply) const { return decode(reply).toObject().value("code").toString(); }
    /// The same refusal: WordPress's code and its words (English here, as the stand-in's).
    void expectSameError(const Exchange &e) const {
        // Two replies without a code or message are equal here, both reading as empty, so the
        // caller has to check the status as well.
        EXPECT_EQ(code(e.standIn), code(e.real));
        EXPECT_EQ(decode(e.standIn)["message"].toString(), decode(e.real)["message"].toString());
    }

    /// The login cookie of a wp-login.php reply with a set value, or "".
    static QByteArray loginCookie(const RawReply &reply) {
        // The result is the name=value part before the first semicolon, ready to be sent back as a
        // cookie header. A line with an empty value or an encoded space clears the cookie and is
        // passed over.
        for (const QByteArray &line : reply.headerValues("set-cookie")) {
            const QByteArray pair = line.split(';').first();
            if (pair.startsWith("wordpress_logged_in_") && !pair.endsWith("=") && !pair.endsWith("=%20"))
                return pair;
        }
        return {};
    }
    static bool setsTestCookie(const RawReply &reply) {
        // Held in a variable because begin and end must come from the same list.
        const QList<QByteArray> lines = reply.headerValues("set-cookie");
        return std::any_of(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.startsWith("wordpress_test_cookie="); });
    }

    std::unique_ptr<StandInSite> site;
};

TEST_F(StandInTruthTest, PostsPagesAndPastTheLast) {
    // The client's own queries.
    for (int page = 1; page <= 3; ++page)
        expectSameJson(QStringLiteral("/wp-json/wp/v2/posts?_embed=1&per_page=2&page=%1").arg(page));
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts?_embed=1&per_page=100&page=1"));
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts?_embed=1&per_page=1&page=1&categories=%1")
                       .arg(wp.categoryId("retro")));
    // The front page's sticky posts.
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts?_embed=1&per_page=3&sticky=true"));
    // There are 7 posts, so 2 per page make 4 pages (2, 2, 2 and 1), and page 5 is the first past
    // the end.
    const Exchange past = both("GET", QStringLiteral("/wp-json/wp/v2/posts?_embed=1&per_page=2&page=5"));
    EXPECT_EQ(past.real.status, 400);
    EXPECT_EQ(past.standIn.status, 400);
    expectSameError(past);
    // Pinned outright: the comparison above would also pass if both sites gave the same other
    // code.
    EXPECT_EQ(code(past.real), "rest_post_invalid_page_number");
    // An empty category has no page past the end: an empty list.
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts?_embed=1&per_page=2&page=2&categories=%1")
                       .arg(wp.categoryId("bons-plans")));
}

TEST_F(StandInTruthTest, TheListsLightQueriesAsTheClientSendsThem) {
    // The client asks the stand-in, and its very requests go to both: a list's fields and the
    // embedded data they keep, and an article whole.
    WpApiServiceTesting::setSettings(site->origin());
    const WpApiService api;
    runSync(api.fetchFrontPageArticles(100));
    runSync(api.fetchLatestArticles(2, wp.categoryId("retro"), 1));
    runSync(api.fetchArticleById(wp.postId("silksong-date-de-sortie"), "post"));
    runSync(api.fetchArticleById(wp.postId("coin-des-membres"), "post"));
    WpApiServiceTesting::setSettings(wp.origin);
    QStringList targets;
    for (const SiteRequest &request : site->requests())
        targets.append(QString::fromLatin1(request.target));
    // Four calls give five requests, so at least one of them asks more than once. The exact count
    // also keeps the loop below from passing over an empty log.
    ASSERT_EQ(targets.size(), 5);
    for (const QString &target : targets)
        expectSameJson(target);
}

TEST_F(StandInTruthTest, OnePostCategoriesAndComments) {
    expectSameJson(
        QStringLiteral("/wp-json/wp/v2/posts/%1?_embed=1").arg(wp.postId("silksong-date-de-sortie")));
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts/%1?_embed=1").arg(wp.postId("switch-2-bilan")));
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts/999999?_embed=1"));
    expectSameJson(QStringLiteral("/wp-json/wp/v2/categories?per_page=100&hide_empty=1"));
    // The query fixes the order, which matters because lists are compared element by element.
    const QString comments =
        QStringLiteral("/wp-json/wp/v2/comments?post=%1&per_page=100&orderby=date&order=asc&status=approve");
    expectSameJson(comments.arg(wp.postId("silksong-date-de-sortie")));
    // Names as WordPress keeps them, with their entities ("Zoé &amp; Co", "Jeux &amp; Consoles").
    expectSameJson(comments.arg(wp.postId("switch-2-bilan")));
    expectSameJson(
        QStringLiteral("/wp-json/wp/v2/posts/%1?_embed=1").arg(wp.postId("cent-cinq-commentaires")));
}

TEST_F(StandInTruthTest, LongThreadsProtectedPostsAndBadParameters) {
    const QString comments = QStringLiteral(
        "/wp-json/wp/v2/comments?post=%1&per_page=100&orderby=date&order=asc&status=approve&page=%2");
    const qint64 thread = wp.postId("cent-cinq-commentaires");
    expectSameJson(comments.arg(thread).arg(1));
    expectSameJson(comments.arg(thread).arg(2));
    expectSameJson(comments.arg(thread).arg(3)); // past the last: an empty page

    // A protected post is listed and read without its body; its comments are refused.
    expectSameJson(QStringLiteral("/wp-json/wp/v2/posts/%1?_embed=1").arg(wp.postId("coin-des-membres")));
    const Exchange closed = both("GET", comments.arg(wp.postId("coin-des-membres")).arg(1));
    EXPECT_EQ(closed.real.status, 401);
    EXPECT_EQ(closed.standIn.status, closed.real.status);
    expectSameError(closed);

    for (const QString &path : {QStringLiteral("/wp-json/wp/v2/posts?per_page=abc"),
                                QStringLiteral("/wp-json/wp/v2/posts?per_page=0"),
                                QStringLiteral("/wp-json/wp/v2/comments?post=%1&per_page=abc").arg(thread)}) {
        SCOPED_TRACE(path.toStdString());
        const Exchange e = both("GET", path);
        EXPECT_EQ(e.real.status, 400);
        EXPECT_EQ(e.standIn.status, e.real.status);
        expectSameError(e);
        // expectSameError looks at the code and the message alone, so the name of the refused
        // parameter, kept under data.params, is looked up in both replies.
        for (const RawReply *reply : {&e.real, &e.standIn})
            EXPECT_TRUE(decode(*reply)["data"]["params"].toObject().contains("per_page"));
    }
}

TEST_F(StandInTruthTest, WordPressEntitiesDatesAndNoCommentCount) {
    // The facts the client relies on, said outright on the real one (the stand-in is held to it above).
    const Exchange e = both("GET", QStringLiteral("/wp-json/wp/v2/posts?per_page=100"));
    for (const RawReply *reply : {&e.real, &e.standIn}) {
        const QJsonArray posts = decode(*reply).toArray();
        ASSERT_EQ(posts.size(), 7);
        for (const QJsonValue &post : posts) {
            EXPECT_FALSE(post.toObject().contains("comment_count"));
            EXPECT_NE(post["date"], post["date_gmt"]); // Paris time and UTC
        }
        // Searched in the raw body, so that the entities are seen as they were sent. The last
        // check excludes the named form of the apostrophe that the first one expects as a number.
        const QString text = QString::fromUtf8(reply->body);
        EXPECT_TRUE(text.contains("l&#8217;attente")) << "numeric entities";
        EXPECT_TRUE(text.contains(" [&hellip;]")) << "a written-out excerpt";
        EXPECT_FALSE(text.contains("&rsquo;"));
    }
}

TEST_F(StandInTruthTest, LoginPageTestCookieAndPasswords) {
    // The redirect target is percent-encoded because it is a value inside a form body:
    // /wp-admin/profile.php travels as %2Fwp-admin%2Fprofile.php.
    const QByteArray form = "log=camille&pwd=motdepasse&rememberme=forever&wp-submit=Log+In&redirect_to=" +
                            QUrl::toPercentEncoding(QStringLiteral("/wp-admin/profile.php")) +
                            "&testcookie=1";
    const Exchange page = both("GET", QStringLiteral("/wp-login.php"));
    EXPECT_EQ(page.standIn.status, page.real.status);
    EXPECT_TRUE(setsTestCookie(page.real));
    EXPECT_TRUE(setsTestCookie(page.standIn));

    // Without the test cookie: 200, the login cookies all the same.
    const Exchange blocked = both("POST", QStringLiteral("/wp-login.php"), form);
    EXPECT_EQ(blocked.real.status, 200);
    EXPECT_EQ(blocked.standIn.status, 200);
    EXPECT_FALSE(loginCookie(blocked.real).isEmpty());
    EXPECT_FALSE(loginCookie(blocked.standIn).isEmpty());

    // The cookie a browser would send back after loading the login page. It is the same for both
    // sites, as its name has no site hash.
    const QList<std::pair<QByteArray, QByteArray>> test{
        {"cookie", "wordpress_test_cookie=WP%20Cookie%20check"}};
    const Exchange right = both("POST", QStringLiteral("/wp-login.php"), form, test, test);
    EXPECT_EQ(right.real.status, 302);
    EXPECT_EQ(right.standIn.status, 302);
    // The redirect may carry the origin of the site that sent it, so both addresses are normalised
    // first.
    EXPECT_EQ(normalised(QString::fromUtf8(right.standIn.header("location"))),
              normalised(QString::fromUtf8(right.real.header("location"))));
    EXPECT_FALSE(loginCookie(right.real).isEmpty());
    EXPECT_FALSE(loginCookie(right.standIn).isEmpty());

    // Only the password differs from the form that has just succeeded. A wrong password answers
    // 200, as the missing test cookie did, so the status does not tell the two apart: the absence
    // of a login cookie does.
    QByteArray wrongForm = form;
    wrongForm.replace("pwd=motdepasse", "pwd=mauvais");
    const Exchange wrong = both("POST", QStringLiteral("/wp-login.php"), wrongForm, test, test);
    EXPECT_EQ(wrong.real.status, 200);
    EXPECT_EQ(wrong.standIn.status, 200);
    EXPECT_TRUE(loginCookie(wrong.real).isEmpty());
    EXPECT_TRUE(loginCookie(wrong.standIn).isEmpty());
}

TEST_F(StandInTruthTest, RestNonceMemberWritesAndLogout) {
    // A session on each site.
    const QByteArray form = "log=lucas&pwd=motdepasse&rememberme=forever&testcookie=1";
    const QList<std::pair<QByteArray, QByteArray>> test{
        {"cookie", "wordpress_test_cookie=WP%20Cookie%20check"}};
    const Exchange login = both("POST", QStringLiteral("/wp-login.php"), form, test, test);
    // Each site gets its own cookie back, as a session opened at one means nothing to the other.
    const QList<std::pair<QByteArray, QByteArray>> real{{"cookie", loginCookie(login.real)}};
    const QList<std::pair<QByteArray, QByteArray>> standIn{{"cookie", loginCookie(login.standIn)}};
    ASSERT_FALSE(real.first().second.isEmpty());
    ASSERT_FALSE(standIn.first().second.isEmpty());

    const QString nonceRoute = QStringLiteral("/wp-admin/admin-ajax.php?action=rest-nonce");
    const Exchange guestNonce = both("GET", nonceRoute);
    EXPECT_EQ(guestNonce.real.status, 400);
    EXPECT_EQ(guestNonce.standIn.status, 400);
    EXPECT_EQ(guestNonce.standIn.body.trimmed(), guestNonce.real.body.trimmed());
    const Exchange nonce = both("GET", nonceRoute, {}, real, standIn);
    EXPECT_EQ(nonce.real.status, 200);
    EXPECT_EQ(nonce.standIn.status, 200);
    // The two nonces differ, as each site makes its own, so their form is checked and not their
    // value: ten lowercase hexadecimal digits, such as 0a1b2c3d4e.
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{10}$"));
    EXPECT_TRUE(shape.match(QString::fromLatin1(nonce.real.body.trimmed())).hasMatch());
    EXPECT_TRUE(shape.match(QString::fromLatin1(nonce.standIn.body.trimmed())).hasMatch());

    // Login cookies without the nonce are a guest; a wrong nonce is refused; the right one is the member.
    const auto withNonce = [](QList<std::pair<QByteArray, QByteArray>> headers, const QByteArray &value) {
        // The list is taken by value, so the nonce is added to a copy, and real and standIn keep
        // the cookie alone.
        headers.append({"x-wp-nonce", value});
        return headers;
    };
    const QString me = QStringLiteral("/wp-json/wp/v2/users/me");
    for (const auto &[label, realHeaders, standInHeaders] :
         {std::tuple{"no nonce", real, standIn},
          std::tuple{"wrong nonce", withNonce(real, "0123456789"), withNonce(standIn, "0123456789")},
          std::tuple{"nonce", withNonce(real, nonce.real.body.trimmed()),
                     withNonce(standIn, nonce.standIn.body.trimmed())}}) {
        SCOPED_TRACE(label);
        const Exchange e = both("GET", me, {}, realHeaders, standInHeaders);
        EXPECT_EQ(e.standIn.status, e.real.status);
        // For a reply without an error both codes and messages are empty and therefore equal; the
        // identifier below then checks that both sites recognise the same member.
        expectSameError(e);
        if (e.real.status == 200) {
            EXPECT_EQ(decode(e.standIn)["id"], decode(e.real)["id"]);
        }
    }
    // None of the three cases below carries the member's nonce, and the sites must agree on the
    // status, the code and the words of each answer.
    const QByteArray comment =
        "post=" + QByteArray::number(wp.postId("festival-jeu-video-lyon")) + "&content=Salut";
    for (const auto &[label, realHeaders, standInHeaders] :
         {std::tuple{"member without nonce", real, standIn},
          std::tuple{"guest", QList<std::pair<QByteArray, QByteArray>>{},
                     QList<std::pair<QByteArray, QByteArray>>{}},
          std::tuple{"wrong nonce", withNonce(real, "0123456789"), withNonce(standIn, "0123456789")}}) {
        SCOPED_TRACE(label);
        const Exchange e =
            both("POST", QStringLiteral("/wp-json/wp/v2/comments"), comment, realHeaders, standInHeaders);
        EXPECT_EQ(e.standIn.status, e.real.status);
        expectSameError(e);
    }

    // The site's logout form handler is its plugin's (which the stand-in plays too), not
    // WordPress's; WordPress's own logout needs its nonce, which its confirmation page links to.
    const RawReply adminPost =
        rawRequest("POST", wp.origin + "/wp-admin/admin-post.php",
                   real + QList<std::pair<QByteArray, QByteArray>>{{"content-type",
                                                                    "application/x-www-form-urlencoded"}},
                   "action=zentrovia_member_logout");
    EXPECT_EQ(adminPost.status, 400);
    const Exchange confirm = both("GET", QStringLiteral("/wp-login.php?action=logout"), {}, real, standIn);
    EXPECT_EQ(confirm.real.status, 403);
    EXPECT_EQ(confirm.standIn.status, 403);
    // The ampersand is matched as an entity because the link is read from the page's HTML. A link
    // ending in _wpnonce=0a1b2c3d4e gives 0a1b2c3d4e; with no link the captured text is empty and
    // the assertions stop the test.
    const QRegularExpression link(QStringLiteral(R"(wp-login\.php\?action=logout&amp;_wpnonce=([0-9a-z]+))"));
    const QString realNonce = link.match(QString::fromUtf8(confirm.real.body)).captured(1);
    const QString standInNonce = link.match(QString::fromUtf8(confirm.standIn.body)).captured(1);
    ASSERT_FALSE(realNonce.isEmpty());
    ASSERT_FALSE(standInNonce.isEmpty());
    // Not sent through both(), which uses one path for the two sites: here each address holds that
    // site's own nonce.
    const RawReply realOut =
        rawRequest("GET", wp.origin + "/wp-login.php?action=logout&_wpnonce=" + realNonce, real);
    const RawReply standInOut =
        rawRequest("GET", site->origin() + "/wp-login.php?action=logout&_wpnonce=" + standInNonce, standIn);
    EXPECT_EQ(realOut.status, 302);
    EXPECT_EQ(standInOut.status, 302);
    // The old cookies are sent again on purpose. The answer is the 400 a guest gets, so the
    // session has ended at the site itself, whatever cookies the client still holds.
    const Exchange after = both("GET", nonceRoute, {}, real, standIn);
    EXPECT_EQ(after.real.status, 400);
    EXPECT_EQ(after.standIn.status, 400);
}

// ---- sessions, cookies and comments of members

/// A sign-in at both sites as `login`; their cookie headers, WordPress's then the stand-in's.
struct Sessions {
    // signIn puts the cookie first and the nonce last, and a test takes the nonce alone with
    // last(), so keep that order.
    QList<std::pair<QByteArray, QByteArray>> real;
    QList<std::pair<QByteArray, QByteArray>> standIn;
};

/// What counts of a login Set-Cookie line: the name without its site hash and the attributes (an
/// expiry present or not, not its value).
QString cookieShape(const QByteArray &line) {
    // For example, wordpress_logged_in_ab12=x; path=/; Max-Age=60; HttpOnly gives
    // wordpress_logged_in httponly,max-age,path=/ with the attributes in lower case and sorted.
    const QList<QByteArray> parts = line.split(';');
    QString name = QString::fromUtf8(parts.first().split('=').first().trimmed());
    // The cut is at the last underscore, the one before the hash, so the inner underscores of
    // wordpress_logged_in stay.
    name = name.left(name.lastIndexOf(QLatin1Char('_')));
    QStringList attributes;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString attribute = QString::fromUtf8(parts[i].trimmed()).toLower();
        // An expiry may differ from one reply to the next, so only its presence is kept. Other
        // attributes keep their value, so a different path does show.
        attributes.append(attribute.startsWith("expires=")   ? QStringLiteral("expires")
                          : attribute.startsWith("max-age=") ? QStringLiteral("max-age")
                                                             : attribute);
    }
    attributes.sort();
    return name + QLatin1Char(' ') + attributes.join(QLatin1Char(','));
}

QStringList loginCookieShapes(const RawReply &reply) {
    QStringList shapes;
    for (const QByteArray &line : reply.headerValues("set-cookie")) {
        if (line.startsWith("wordpress_") && !line.startsWith("wordpress_test_cookie="))
            shapes.append(cookieShape(line));
    }
    // Repeats are kept, so a cookie set for two paths counts twice and the number of lines is
    // compared too.
    shapes.sort();
    return shapes;
}

class StandInSessionTruthTest : public StandInTruthTest {
protected:
    Sessions signIn(const QString &login, bool remember = true) {
        const QByteArray form = "log=" + login.toUtf8() + "&pwd=motdepasse" +
                                (remember ? QByteArray("&rememberme=forever") : QByteArray()) +
                                "&testcookie=1";
        const QList<std::pair<QByteArray, QByteArray>> test{
            {"cookie", "wordpress_test_cookie=WP%20Cookie%20check"}};
        // Kept in a member because the returned sessions hold only the cookie and the nonce, while
        // a test may need the Set-Cookie lines of the reply.
        lastLogin = both("POST", QStringLiteral("/wp-login.php"), form, test, test);
        Sessions sessions{{{"cookie", loginCookie(lastLogin.real)}},
                          {{"cookie", loginCookie(lastLogin.standIn)}}};
        EXPECT_FALSE(sessions.real.first().second.isEmpty());
        EXPECT_FALSE(sessions.standIn.first().second.isEmpty());
        // Asked for with the login cookie, which must therefore be in the list already, as a guest
        // gets no nonce. Each nonce then joins the headers of its own site.
        const Exchange nonce = both("GET", QStringLiteral("/wp-admin/admin-ajax.php?action=rest-nonce"), {},
                                    sessions.real, sessions.standIn);
        sessions.real.append({"x-wp-nonce", nonce.real.body.trimmed()});
        sessions.standIn.append({"x-wp-nonce", nonce.standIn.body.trimmed()});
        return sessions;
    }
    /// A member of both sites that nobody else uses (a new one each run).
    QString newMember() {
        // The time in milliseconds makes the name new, so members left in WordPress by an earlier
        // run do not get in the way.
        const QString login = QStringLiteral("membre%1").arg(QDateTime::currentMSecsSinceEpoch());
        const qint64 id = wp.member(login);
        site->store<SiteAccounts>().users.append(
            {int(id), login, QStringLiteral("motdepasse"), QStringLiteral("Membre du test"),
             login + QStringLiteral("@example.fr"), QString(), QString()});
        return login;
    }

    Exchange lastLogin;
};

TEST_F(StandInSessionTruthTest, LoginCookiesOverHttpAndTheirLifetime) {
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember ? "remembered" : "browser session");
        signIn(QStringLiteral("camille"), remember);
        const QStringList real = loginCookieShapes(lastLogin.real);
        EXPECT_EQ(loginCookieShapes(lastLogin.standIn), real);
        // Over http: no secure cookie, and an expiry exactly for a remembered sign-in.
        EXPECT_FALSE(real.join(' ').contains("secure"));
        // An equality checks both ways: an expiry is present when remembered and absent for a
        // browser session.
        EXPECT_EQ(real.join(' ').contains("max-age"), remember);
    }
}

TEST_F(StandInSessionTruthTest, NonceRefreshedAndRefusedWithoutSession) {
    const Sessions sessions = signIn(QStringLiteral("lucas"));
    const Exchange me =
        both("GET", QStringLiteral("/wp-json/wp/v2/users/me"), {}, sessions.real, sessions.standIn);
    EXPECT_EQ(me.real.status, 200);
    EXPECT_EQ(me.standIn.status, 200);
    // Each site makes its own nonce, so the presence of the header is checked and not its value.
    EXPECT_FALSE(me.real.header("x-wp-nonce").isEmpty());
    EXPECT_FALSE(me.standIn.header("x-wp-nonce").isEmpty());

    // A nonce without login cookies, on a route anyone may read.
    const QList<std::pair<QByteArray, QByteArray>> nonceOnly{sessions.real.last()};
    const QList<std::pair<QByteArray, QByteArray>> standInNonceOnly{sessions.standIn.last()};
    const Exchange posts =
        both("GET", QStringLiteral("/wp-json/wp/v2/posts?per_page=1"), {}, nonceOnly, standInNonceOnly);
    // A guest may read this route without a nonce; a nonce with no session behind it turns the
    // request into a 403.
    EXPECT_EQ(posts.real.status, 403);
    EXPECT_EQ(posts.standIn.status, posts.real.status);
    expectSameError(posts);
}

TEST_F(StandInSessionTruthTest, NewMemberCommentHeldThenFloodAndMissingPost) {
    const Sessions sessions = signIn(newMember());
    const QString route = QStringLiteral("/wp-json/wp/v2/comments");
    const QByteArray missing = "post=999999&content=Perdu";
    const Exchange nowhere = both("POST", route, missing, sessions.real, sessions.standIn);
    EXPECT_EQ(nowhere.real.status, 403);
    EXPECT_EQ(nowhere.standIn.status, nowhere.real.status);
    expectSameError(nowhere);

    // The time in the text keeps it different from earlier comments, which WordPress could refuse
    // as duplicates.
    const QByteArray comment = "post=" + QByteArray::number(wp.postId("festival-jeu-video-lyon")) +
                               "&content=Bonjour+" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    const Exchange first = both("POST", route, comment, sessions.real, sessions.standIn);
    EXPECT_EQ(first.real.status, 201);
    EXPECT_EQ(first.standIn.status, 201);
    // The comment is accepted with a 201 but waits for approval, so both the HTTP status and the
    // comment's own status are checked.
    EXPECT_EQ(decode(first.real)["status"].toString(), "hold");
    EXPECT_EQ(decode(first.standIn)["status"].toString(), "hold");

    // Sent straight after the first with a longer text: the words differ, so what is refused is
    // the pace and not a duplicate.
    const Exchange again = both("POST", route, comment + "+encore", sessions.real, sessions.standIn);
    EXPECT_EQ(again.real.status, 400);
    EXPECT_EQ(again.standIn.status, again.real.status);
    EXPECT_EQ(code(again.real), "comment_flood");
    expectSameError(again);
}

} // namespace
