// What a member reads when the run's real WordPress (English, without the site's plugin) refuses a
// request or fails, and how a password sign-in goes there: its outcomes and its requests.

#include "services/member_session.h"
#include "services/wp_api_service_testing.h"
#include "support/real_wordpress.h"
#include "utils/app_error.h"

#include <QJsonDocument>
#include <QTcpServer>

using T = WpApiServiceTesting;

namespace {

// Sends requests to a live WordPress through the client or the member session and compares the
// error a member would read with fixed French sentences. For refusals, a matching raw request goes
// out first, bypassing the client, so that the site's own English sentence is known and can be
// shown absent from the result. The sign-in tests then tell a refused password, a site that breaks
// after accepting it and an unreachable site apart, and count the requests of a successful one.
// The member session and the request recorder outlive a single test, so the fixture clears them.
class WordPressErrorsTest : public RealWordPressTest {
protected:
    void SetUp() override {
        RealWordPressTest::SetUp();
        // A sign-in left over from an earlier test would turn the guest requests of the next one
        // into member requests, and the refusals expected here would not come.
        MemberSession::resetForTesting();
    }
    void TearDown() override {
        // The recorder holds the address of a list local to a test. When an ASSERT returns before
        // the test detaches it, this line does, so no later request is written to a dead list.
        T::recordRequests(nullptr);
        MemberSession::resetForTesting();
        RealWordPressTest::TearDown();
    }

    /// WordPress's own `message` for the request, asked outside the client: what a member must not read.
    QString siteMessage(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                        const QByteArray &cookie = {}) const {
        QList<std::pair<QByteArray, QByteArray>> headers;
        if (!body.isEmpty())
            headers.append({QByteArray("content-type"), QByteArray("application/json")});
        if (!cookie.isEmpty())
            headers.append({QByteArray("cookie"), cookie});
        const RawReply reply = rawRequest(method, url.toString(), headers, body);
        // A reply that is not a JSON object, or has no `message`, gives an empty string rather
        // than an error, so callers check for emptiness before they compare.
        return QJsonDocument::fromJson(reply.body).object().value("message").toString();
    }

    WpApiService api;
};

// QJsonObject iterates in sorted key order, so the copy has that order and not the one written in
// the test: the guest comment goes out as author_email, author_name, content, post.
OrderedJsonObject ordered(const QJsonObject &object) {
    OrderedJsonObject copy;
    for (auto it = object.begin(); it != object.end(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

struct Refused {
    const char *what;
    QByteArray method;
    QString path;
    FormFields query;
    QJsonObject body;
    QString expected;
    // Checked both ways: false demands that the error is of another kind than SignInRequired. The
    // guest comment is such a case, although its sentence also asks to sign in.
    bool signIn = false;
};

TEST_F(WordPressErrorsTest, RefusalsOfWordPressReadInFrench) {
    const qint64 post = wp.postId("critique-astro-bot");
    const QList<Refused> cases{
        {"missing route",
         "GET",
         "/wp-json/wp/v2/nulle-part",
         {},
         {},
         "Cette fonction n’est pas disponible sur ce site."},
        {"missing plugin route",
         "GET",
         "/wp-json/zentrovia/v1/profil",
         {},
         {},
         "Cette fonction n’est pas disponible sur ce site."},
        {"bad per_page",
         "GET",
         "/wp-json/wp/v2/posts",
         {{"per_page", "abc"}},
         {},
         "Le site n’a pas compris la demande."},
        {"per_page too large",
         "GET",
         "/wp-json/wp/v2/posts",
         {{"per_page", "500"}},
         {},
         "Le site n’a pas compris la demande."},
        {"page past the last",
         "GET",
         "/wp-json/wp/v2/posts",
         {{"page", "99"}},
         {},
         "Il n’y a rien de plus à afficher."},
        {"unknown post", "GET", "/wp-json/wp/v2/posts/999999", {}, {}, "Cet article est introuvable."},
        {"unknown member", "GET", "/wp-json/wp/v2/users/999999", {}, {}, "Ce membre est introuvable."},
        {"settings as a guest",
         "GET",
         "/wp-json/wp/v2/settings",
         {},
         {},
         "Connectez-vous pour lire ce contenu.",
         true},
        {"who am I as a guest",
         "GET",
         "/wp-json/wp/v2/users/me",
         {},
         {},
         "Connectez-vous pour lire ce contenu.",
         true},
        {"guest comment",
         "POST",
         "/wp-json/wp/v2/comments",
         {},
         QJsonObject{{"post", post},
                     {"content", "Super !"},
                     {"author_name", "Zoé"},
                     {"author_email", "zoe@example.fr"}},
         "Connectez-vous pour commenter."},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.what);
        const QUrl url = T::siteUri(c.path, c.query);
        // An empty object would serialize to a pair of braces, and siteMessage would then send a
        // body and a content type with a GET.
        const QByteArray body = c.body.isEmpty() ? QByteArray() : QJsonDocument(c.body).toJson();
        const QString english = siteMessage(c.method, url, body);
        // Every string contains the empty one, so without this stop a reply with no message would
        // be reported below as English shown to the member.
        ASSERT_FALSE(english.isEmpty()) << "WordPress gave no message of its own";
        try {
            // Any method other than GET is sent as a POST, so a case with another verb needs its
            // own branch here.
            if (c.method == "GET")
                (void)runSync(T::getJson(url));
            else
                (void)runSync(T::postJson(url, ordered(c.body)));
            // Reached only when the request succeeds. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), c.expected);
            EXPECT_FALSE(e.message().contains(english)) << english.toStdString();
            EXPECT_EQ(e.kind() == AppError::Kind::SignInRequired, c.signIn);
        }
    }
}

TEST_F(WordPressErrorsTest, CommentsOfAProtectedPostAreRefusedInFrench) {
    const qint64 post = wp.postId("coin-des-membres");
    const QString english =
        siteMessage("GET", T::siteUri("/wp-json/wp/v2/comments", {{"post", QString::number(post)}}));
    // An empty string would differ from the French sentence anyway, and the last comparison would
    // then prove nothing.
    ASSERT_FALSE(english.isEmpty());
    try {
        (void)runSync(api.fetchCommentsForArticle(post));
        ADD_FAILURE() << "no failure";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), "Les commentaires de cet article ne sont pas accessibles.");
        EXPECT_NE(e.message(), english);
    }
}

TEST_F(WordPressErrorsTest, RestClosedToGuestsAsksToSignInOnEveryList) {
    // The usual setting of security plugins, asked for by this cookie alone (faults.php).
    T::setCookie("zvr_rest", "fermee");
    // The raw request does not go through the client, so it does not get the cookie set above and
    // must carry it itself.
    const QString english =
        siteMessage("GET", T::siteUri("/wp-json/wp/v2/posts"), {}, QByteArrayLiteral("zvr_rest=fermee"));
    // Proves that the cookie really closed the REST API before the lists are tried.
    ASSERT_EQ(english, "Only authenticated users can access the REST API.");

    // The calls are wrapped so that they run inside the try block of the loop; made here, the
    // first refusal would end the test.
    const QList<std::pair<const char *, std::function<void()>>> lists{
        {"news", [&] { (void)runSync(api.fetchLatestArticlesPage(5)); }},
        {"categories", [&] { (void)runSync(api.fetchArticleCategories()); }},
        {"reviews", [&] { (void)runSync(api.fetchLatestReviews(3)); }},
        {"comments", [&] { (void)runSync(api.fetchArticleCommentsPage(wp.postId("switch-2-bilan"), 1)); }},
    };
    for (const auto &[what, load] : lists) {
        SCOPED_TRACE(what);
        try {
            load();
            ADD_FAILURE() << "no failure: the list would read as empty";
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), "Connectez-vous pour lire ce contenu.");
            EXPECT_EQ(e.kind(), AppError::Kind::SignInRequired);
        }
    }

    // Signed in, the same lists read.
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    EXPECT_FALSE(runSync(api.fetchLatestArticlesPage(5)).articles.isEmpty());
}

// ---- what a sign-in tells

TEST_F(WordPressErrorsTest, SignInTellsAWrongPasswordFromAFailingSite) {
    // A wrong password is an ordinary false result, while a failing site throws, which is how a
    // caller tells them apart.
    EXPECT_FALSE(runSync(MemberSession::instance().signIn("camille", "mauvais", false)));
    EXPECT_FALSE(MemberSession::instance().signedIn());

    // The site takes the password, then its member routes fail for that member (faults.php): a PHP
    // fatal error, or an HTML page sent as 200.
    const QList<std::pair<QString, QString>> failing{
        {"membre-rest-casse",
         "Le site a accepté votre mot de passe mais ne répond pas correctement (500). Réessayez plus tard."},
        {"membre-rest-page",
         "Le site a accepté votre mot de passe mais ne répond pas correctement (200). Réessayez plus tard."},
    };
    for (const auto &[login, expected] : failing) {
        SCOPED_TRACE(login.toStdString());
        wp.member(login);
        // The other sign-ins in these tests pass false as the last argument. With true, the store
        // must still be empty after the failure.
        EXPECT_APP_ERROR(runSync(MemberSession::instance().signIn(login, "motdepasse", true)), expected);
        EXPECT_FALSE(MemberSession::instance().signedIn());
        // The password was accepted before the failure, so a WordPress session could have been
        // kept; a half-finished sign-in must leave none.
        EXPECT_FALSE(WpApiService::hasWpSession());
        EXPECT_TRUE(store.entries.isEmpty());
    }
}

TEST_F(WordPressErrorsTest, SignInToASiteThatCannotBeReachedSaysSo) {
    // A port that was just free: nothing answers there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before closing, because a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    T::setSettings(QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_APP_ERROR(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)),
                     "Le site est injoignable. Vérifiez votre connexion et réessayez.");
    EXPECT_FALSE(MemberSession::instance().signedIn());
}

TEST_F(WordPressErrorsTest, PasswordSignInAsksWhoSignedInOnceInFiveRoundTrips) {
    QList<T::SentRequest> sent;
    T::recordRequests(&sent);
    ASSERT_TRUE(runSync(MemberSession::instance().signIn("camille", "motdepasse", false)));
    // Detached before the checks, so that the counts cover the sign-in alone.
    T::recordRequests(nullptr);
    EXPECT_TRUE(MemberSession::instance().signedIn());
    EXPECT_EQ(MemberSession::instance().userId(), wp.memberId("camille"));
    EXPECT_EQ(MemberSession::instance().displayName(), "Camille Laurent");

    QStringList asked;
    for (const T::SentRequest &request : sent)
        asked.append(QString::fromLatin1(request.method) + " " + request.url.path() +
                     (request.url.hasQuery() ? "?" + request.url.query() : QString()));
    // Compares the path without its query, so two calls to the same route with different
    // parameters count as two.
    const auto times = [&](const QString &path) {
        return std::count_if(sent.begin(), sent.end(),
                             [&](const T::SentRequest &r) { return r.url.path() == path; });
    };
    EXPECT_EQ(times("/wp-admin/admin-ajax.php"), 1) << asked.join(", ").toStdString();
    EXPECT_EQ(times("/wp-json/wp/v2/users/me"), 1) << asked.join(", ").toStdString();
    // The mobile route and the home page together, the member area, the form, the nonce, the member.
    EXPECT_LE(T::roundTrips(sent), 5) << asked.join(", ").toStdString();
    // Both limits are needed: six requests sent one after another would break the limit of five
    // trips, while an extra request sent alongside another would add no trip and show only in this
    // total.
    EXPECT_LE(sent.size(), 6) << asked.join(", ").toStdString();
}

} // namespace
