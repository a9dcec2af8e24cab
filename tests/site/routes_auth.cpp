/*
 * Plays the sign-in side of a WordPress site: it checks passwords, hands out and clears login
 * cookies, guards the REST nonce and walks an OAuth attempt from start to finish. The three
 * password routes share checkCredentials() and the cookies of SiteAccounts, but each tells success
 * and failure in its own way. An OAuth attempt is opened by the start route, settled by
 * SiteOauthAttempts::approve() or fail(), and collected once by the complete route. Accounts, the
 * form nonce and the attempts live in the site's stores, which all handlers share.
 */
#include "routes_auth.h"

#include "services/site_route_prefixes.h"
#include "site_accounts.h"
#include "site_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

namespace {

using SiteRoutePrefix::kMobile;

// Title and body are inserted as HTML, so callers escape what needs it. The two-argument arg()
// fills both places in one pass, so a percent sign followed by digits inside the title, such as
// "%2", isn't taken for a placeholder.
QByteArray page(const QString &title, const QString &body) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr-FR\">\n<head><meta charset=\"UTF-8\"><title>%1 – "
                          "Zentrovia</title></head>\n<body>\n%2\n</body>\n</html>\n")
        .arg(title, body)
        .toUtf8();
}

// The member login popup as the theme prints it, with the nonce input after the fields.
QString memberLoginForm(const QString &nonce) {
    // The field names and the hidden action value must match what the admin-post.php handler
    // reads. The nonce input is split over two lines between its type and its id, so a client that
    // looks for it has to accept a line break inside the tag.
    return QStringLiteral(
               "<form class=\"zv-member-login\" method=\"post\" action=\"/wp-admin/admin-post.php\">\n"
               "  <input type=\"hidden\" name=\"action\" value=\"zentrovia_member_login\">\n"
               "  <label>Identifiant ou e-mail <input type=\"text\" name=\"member_username\"></label>\n"
               "  <label>Mot de passe <input type=\"password\" name=\"member_password\"></label>\n"
               "  <label><input type=\"checkbox\" name=\"member_remember\" value=\"1\"> Se souvenir de "
               "moi</label>\n"
               "  <input type=\"hidden\"\n         id=\"zentrovia_member_login_nonce\" "
               "name=\"zentrovia_member_login_nonce\" value=\"%1\" />\n"
               "  <button type=\"submit\">Se connecter</button>\n"
               "</form>")
        .arg(nonce);
}

// WordPress clears its cookies with a blank value and an expiry in the past.
SiteHeaders clearedLoginCookies() {
    const QByteArray expired = "=+; expires=Thu, 01 Jan 1970 00:00:01 GMT; Max-Age=0; path=/";
    // The names and the path have to match the cookies set at sign-in, or the client keeps the old
    // ones. The third name comes from SiteAccounts, while the first two are spelled out here.
    return {
        {"Set-Cookie", "wordpress_sec_zvrstandin" + expired},
        {"Set-Cookie", "wordpress_zvrstandin" + expired},
        {"Set-Cookie", SiteAccounts::kLoginCookie.toUtf8() + expired},
    };
}

// Has no expiry, so it lasts for the client's session. wpLoginCookies() recognises the test cookie
// by the name at the start of this string; change both together.
const QByteArray kTestCookie = "wordpress_test_cookie=WP%20Cookie%20check; path=/";

// `error` is inserted as markup, since the callers' texts contain tags of their own. An empty
// error leaves the notice block out altogether, so its id is present only after a failed sign-in.
QByteArray wpLoginPage(const QString &error) {
    const QString notice =
        error.isEmpty() ? QString() : QStringLiteral("<div id=\"login_error\">%1</div>\n").arg(error);
    return page(QStringLiteral("Se connecter"),
                notice + QStringLiteral("<form name=\"loginform\" id=\"loginform\" action=\"/wp-login.php\" "
                                        "method=\"post\"></form>"));
}

// The login cookies of wp-login.php: WordPress sets no test cookie among them (the page did).
SiteHeaders wpLoginCookies(SiteAccounts &accounts, int userId, bool remember) {
    // The replies that use these headers set the test cookie themselves, so dropping it from the
    // account's list keeps it from being sent twice. The filter looks at the header's value, as
    // the cookies share the same header name.
    SiteHeaders headers = accounts.loginCookieHeaders(userId, remember);
    headers.removeIf([](const auto &header) { return header.second.startsWith("wordpress_test_cookie="); });
    return headers;
}

// wp-login.php?action=logout: with the session's logout nonce it ends the session and clears the
// cookies; without it, it asks for a confirmation whose link carries the nonce.
SiteReply wpLogout(StandInSite &site, const SiteRequest &request) {
    SiteAccounts &accounts = site.store<SiteAccounts>();
    // The logout nonce is "lo" plus the first 8 characters of the session's REST nonce:
    // "a1b2c3d4e5" gives "loa1b2c3d4". It therefore changes with the REST nonce, and it has to be
    // worked out before the session is closed.
    const QString nonce = QStringLiteral("lo") + accounts.restNonceFor(request).left(8);
    // Both conditions lead to the same confirmation page with status 403. Testing the user id
    // separately keeps a guest out even if the query value happens to equal the nonce computed for
    // him.
    if (accounts.userIdFor(request) == 0 || request.queryValue(QStringLiteral("_wpnonce")) != nonce) {
        // The link stands in an HTML attribute, so its ampersand is written as an entity that a
        // client must decode before following it. A guest gets ten zeros, the same length as a
        // real nonce, and following that link only brings him back to this page.
        const QString link = site.origin() + QStringLiteral("/wp-login.php?action=logout&amp;_wpnonce=") +
                             (accounts.userIdFor(request) ? nonce : QStringLiteral("0000000000"));
        SiteReply reply = SiteReply::html(
            page(QStringLiteral("Un problème est survenu"),
                 QStringLiteral(
                     "<p>Vous tentez de vous déconnecter de Zentrovia</p><p>Voulez-vous vraiment vous "
                     "<a href=\"%1\">déconnecter</a> ?</p>")
                     .arg(link)),
            403);
        reply.withHeader("Set-Cookie", kTestCookie);
        return reply;
    }
    accounts.closeSession(request);
    SiteReply reply = SiteReply::empty(302);
    reply.withHeader("Set-Cookie", kTestCookie);
    // Several Set-Cookie headers go out in one reply, so this relies on withHeader() adding a
    // header rather than replacing one of the same name.
    for (const auto &[name, value] : clearedLoginCookies())
        reply.withHeader(name, value);
    reply.withHeader("Location", site.origin().toUtf8() + "/wp-login.php?loggedout=true");
    return reply;
}

// Spaces around the login are ignored, but the password must match exactly. An unknown login and a
// wrong password both give null, so the callers can't tell them apart and answer both alike.
const SiteUser *checkCredentials(SiteAccounts &accounts, const QString &login, const QString &password) {
    const SiteUser *user = accounts.byLogin(login.trimmed());
    return user && user->password == password ? user : nullptr;
}

} // namespace

// Looks the attempt up with operator[], so an unknown state creates a new attempt already
// approved. The approval page checks that the state exists before calling this; other callers get
// the attempt created.
void SiteOauthAttempts::approve(const QString &state, int userId, bool withCookies) {
    Attempt &attempt = attempts[state];
    attempt.outcome = Attempt::Outcome::Approved;
    attempt.userId = userId;
    attempt.withCookies = withCookies;
}

// Creates a missing attempt just as approve() does. The user id and cookie flag are left as they
// were, since the complete route reads only the message of a failed attempt.
void SiteOauthAttempts::fail(const QString &state, const QString &message) {
    Attempt &attempt = attempts[state];
    attempt.outcome = Attempt::Outcome::Failed;
    attempt.failure = message;
}

// Seeds the accounts first, then installs the two REST hooks and the routes. The handlers run long
// after this function has returned, so they capture the site as a pointer by value, and the site
// must outlive them.
void registerAuthRoutes(StandInSite &site) {
    seedDemoAccounts(site.store<SiteAccounts>());
    StandInSite *s = &site;

    // WordPress's REST cookie check runs before every REST route: a nonce that is not the session's
    // (also a nonce sent without login cookies) is refused, and a request that the session's nonce
    // signed in is answered with the nonce to use next.
    const auto isRest = [](const SiteRequest &request) {
        return request.path.startsWith(QLatin1String("/wp-json/"));
    };
    // An empty result lets the request go on to its route. A request without the nonce header
    // passes here even if it has login cookies; the route then decides what a guest may see.
    site.gate([s, isRest](const SiteRequest &request) -> std::optional<SiteReply> {
        if (isRest(request) && !request.header("x-wp-nonce").isEmpty() &&
            s->store<SiteAccounts>().restAuth(request) == SiteAccounts::RestAuth::BadNonce)
            return restBadNonceReply();
        return std::nullopt;
    });
    // Authentication is worked out again from the request at this point, so guests and requests
    // outside the REST path get no nonce header.
    site.decorate([s, isRest](const SiteRequest &request, SiteReply &reply) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        if (isRest(request) && accounts.restAuth(request) == SiteAccounts::RestAuth::Member)
            reply.withHeader("X-WP-Nonce", accounts.restNonceFor(request).toUtf8());
    });

    // ---- route 1: the mobile login route
    site.route("POST", kMobile + QStringLiteral("/login"), [s](const SiteRequest &request) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        // This route reads "username" and "password" from the form. It needs no form nonce or test
        // cookie, unlike the two browser routes below.
        const SiteUser *user = checkCredentials(accounts, request.formValue(QStringLiteral("username")),
                                                request.formValue("password"));
        if (!user)
            return SiteReply::wpError(403, QStringLiteral("zentrovia_invalid_login"),
                                      QStringLiteral("Identifiant ou mot de passe incorrect."));
        SiteReply reply = SiteReply::json(QJsonObject{
            {"success", true},
            {"user",
             QJsonObject{{"id", user->id}, {"login", user->login}, {"display_name", user->displayName}}}});
        // Only the exact value "1" asks for a lasting sign-in. The cookies carry the session here;
        // the JSON body describes the member but contains no token.
        for (const auto &[name, value] :
             accounts.loginCookieHeaders(user->id, request.formValue(QStringLiteral("remember")) == "1"))
            reply.withHeader(name, value);
        return reply;
    });

    // ---- pages holding the member login form's nonce
    site.route("GET", QStringLiteral("/"), [s](const SiteRequest &) {
        // The nonce printed here and the one checked by the admin-post.php handler are read from
        // the same store. Changing the stored value between the two requests makes a form fetched
        // earlier answer 403.
        return SiteReply::html(
            page(QStringLiteral("Actualités jeux vidéo"),
                 QStringLiteral("<h1>Zentrovia</h1>\n<p>Les dernières actus, tests et sorties.</p>\n") +
                     memberLoginForm(s->store<SiteLoginNonce>().value)));
    });
    site.route("GET", QStringLiteral("/espace-membre"), [s](const SiteRequest &request) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        const SiteUser *member = accounts.byId(accounts.userIdFor(request));
        // A signed-in member gets the greeting, except with member_action=login, which shows the
        // form even to him. The redirect after a successful sign-in uses "dashboard" and so
        // arrives at the greeting.
        if (member && request.queryValue(QStringLiteral("member_action")) != QLatin1String("login"))
            return SiteReply::html(page(QStringLiteral("Espace membre"),
                                        QStringLiteral("<h1>Bonjour %1 !</h1>").arg(member->displayName)));
        QString notice;
        // This query value is set by the redirect of a failed sign-in, which is the only way the
        // form learns of the error.
        if (request.queryValue(QStringLiteral("login")) == QLatin1String("failed"))
            notice = QStringLiteral("<p class=\"zv-error\">Identifiant ou mot de passe incorrect.</p>\n");
        return SiteReply::html(page(QStringLiteral("Connexion"),
                                    QStringLiteral("<h1>Connexion à l’espace membre</h1>\n") + notice +
                                        memberLoginForm(s->store<SiteLoginNonce>().value)));
    });

    // ---- route 2 and logout: the theme's form handlers
    site.route("POST", QStringLiteral("/wp-admin/admin-post.php"), [s](const SiteRequest &request) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        const QString action = request.formValue(QStringLiteral("action"));
        // The action field picks the handler. Logout returns from this branch, so the nonce below
        // matters for sign-in only, and any other action gets a 400 page.
        if (action == QLatin1String("zentrovia_member_logout")) {
            accounts.closeSession(request);
            SiteReply reply = SiteReply::empty(302);
            reply.withHeader("Location", s->origin().toUtf8() + "/");
            for (const auto &[name, value] : clearedLoginCookies())
                reply.withHeader(name, value);
            return reply;
        }
        if (action != QLatin1String("zentrovia_member_login"))
            return SiteReply::html(page(QStringLiteral("Erreur"), QStringLiteral("<p>Action inconnue.</p>")),
                                   400);
        // Compared before the credentials, so an outdated nonce gives 403 even when the password
        // is right, and no login cookies are issued.
        if (request.formValue(QStringLiteral("zentrovia_member_login_nonce")) !=
            s->store<SiteLoginNonce>().value)
            return SiteReply::html(page(QStringLiteral("Erreur"),
                                        QStringLiteral("<p>Le lien a expiré. Veuillez réessayer.</p>")),
                                   403);
        const SiteUser *user =
            checkCredentials(accounts, request.formValue(QStringLiteral("member_username")),
                             request.formValue(QStringLiteral("member_password")));
        SiteReply reply = SiteReply::empty(302);
        // Success and failure are both a 302. A client has to tell them apart by the Location,
        // which has login=failed here, or by the login cookies, which this reply lacks.
        if (!user) {
            // Back to the form, as the theme does after a wrong password.
            reply.withHeader("Location", "/espace-membre?member_action=login&login=failed");
            return reply;
        }
        reply.withHeader("Location", "/espace-membre?member_action=dashboard");
        for (const auto &[name, value] : accounts.loginCookieHeaders(
                 user->id, request.formValue(QStringLiteral("member_remember")) == "1"))
            reply.withHeader(name, value);
        return reply;
    });

    // ---- route 3: the WordPress login page, as WordPress answers it. Every reply sets the test
    // cookie; a sign-in whose request lacks it gets the "cookies are blocked" page, yet the login
    // cookies are set all the same.
    site.route("GET", QStringLiteral("/wp-login.php"), [s](const SiteRequest &request) {
        // Other actions aren't told apart: they all get the plain sign-in form.
        if (request.queryValue(QStringLiteral("action")) == QLatin1String("logout"))
            return wpLogout(*s, request);
        SiteReply reply = SiteReply::html(wpLoginPage(QString()));
        reply.withHeader("Set-Cookie", kTestCookie);
        return reply;
    });
    site.route("POST", QStringLiteral("/wp-login.php"), [s](const SiteRequest &request) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        const SiteUser *user = checkCredentials(accounts, request.formValue(QStringLiteral("log")),
                                                request.formValue(QStringLiteral("pwd")));
        // Any non-empty value of the test cookie will do. A client normally has it from an earlier
        // GET of this page, or from a first refused POST, whose reply sets it too.
        const bool testCookie = !request.cookies().value(QStringLiteral("wordpress_test_cookie")).isEmpty();
        // Any non-empty value counts here, whereas the other two sign-in routes want exactly "1".
        const bool remembered = !request.formValue(QStringLiteral("rememberme")).isEmpty();
        // Three outcomes end up here. A missing test cookie decides the message even if the
        // password is wrong too; a wrong password with the cookie present gets the password
        // message; a right password without the cookie gets the cookie message along with login
        // cookies. So an error page on this route doesn't prove that the sign-in failed.
        if (!user || !testCookie) {
            SiteReply reply = SiteReply::html(wpLoginPage(
                !testCookie
                    ? QStringLiteral("<strong>Erreur :</strong> les cookies sont bloqués ou ne sont pas "
                                     "pris en charge par votre navigateur.")
                    : QStringLiteral("<strong>Erreur :</strong> le mot de passe saisi est incorrect.")));
            reply.withHeader("Set-Cookie", kTestCookie);
            if (user) {
                for (const auto &[name, value] : wpLoginCookies(accounts, user->id, remembered))
                    reply.withHeader(name, value);
            }
            return reply;
        }
        SiteReply reply = SiteReply::empty(302);
        reply.withHeader("Set-Cookie", kTestCookie);
        for (const auto &[name, value] : wpLoginCookies(accounts, user->id, remembered))
            reply.withHeader(name, value);
        reply.withHeader("Location", request.formValue(QStringLiteral("redirect_to")).toUtf8());
        return reply;
    });

    // ---- WordPress's REST nonce and its member
    site.route("GET", QStringLiteral("/wp-admin/admin-ajax.php"), [s](const SiteRequest &request) {
        // An unknown action and a request without a session nonce get the same answer, "0" with
        // status 400. A client should look at the status before it takes the body for a nonce.
        if (request.queryValue(QStringLiteral("action")) != QLatin1String("rest-nonce"))
            return SiteReply::text("0", "text/html; charset=UTF-8", 400);
        const QString nonce = s->store<SiteAccounts>().restNonceFor(request);
        if (nonce.isEmpty())
            return SiteReply::text("0", "text/html; charset=UTF-8", 400);
        return SiteReply::text(nonce.toUtf8(), "text/html; charset=UTF-8");
    });
    site.route("GET", SiteRoutePrefix::kWp + QStringLiteral("/users/me"), [s](const SiteRequest &request) {
        const SiteAccounts &accounts = s->store<SiteAccounts>();
        int userId = 0;
        // Only a member leaves the switch; the other two cases return their own 401 or bad-nonce
        // reply. The code after it relies on restAuth() having stored the id of an existing
        // account in `userId`.
        switch (accounts.restAuth(request, &userId)) {
        case SiteAccounts::RestAuth::BadNonce:
            return restBadNonceReply();
        case SiteAccounts::RestAuth::Guest:
            return SiteReply::wpError(401, QStringLiteral("rest_not_logged_in"),
                                      QStringLiteral("You are not currently logged in."));
        case SiteAccounts::RestAuth::Member:
            break;
        }
        const SiteUser *user = accounts.byId(userId);
        return SiteReply::json(
            QJsonObject{{"id", user->id},
                        {"name", user->displayName},
                        {"url", ""},
                        {"description", user->bio},
                        {"link", s->origin() + QStringLiteral("/author/") + user->login + "/"},
                        {"slug", user->login}});
    });
    site.route("GET", QStringLiteral("/wp-admin/profile.php"), [s](const SiteRequest &request) {
        // For a guest the lookup finds no account, and he is sent to the sign-in page. The path is
        // outside the REST prefix, so neither the nonce gate nor the nonce header applies to it.
        const SiteUser *member = s->store<SiteAccounts>().byId(s->store<SiteAccounts>().userIdFor(request));
        if (!member) {
            SiteReply reply = SiteReply::empty(302);
            reply.withHeader("Location", s->origin().toUtf8() + "/wp-login.php");
            return reply;
        }
        return SiteReply::html(
            page(QStringLiteral("Profil"), QStringLiteral("<h1>Profil de %1</h1>").arg(member->displayName)));
    });

    // ---- OAuth
    site.route("GET", kMobile + QStringLiteral("/oauth/providers"), [](const SiteRequest &) {
        // The ids listed here are the values the start route accepts as "provider"; a provider
        // added to one has to be added to the other.
        return SiteReply::json(QJsonObject{
            {"success", true},
            {"providers",
             QJsonArray{QJsonObject{{"id", "microsoft"}, {"label", "Microsoft"}, {"enabled", true}},
                        QJsonObject{{"id", "google"}, {"label", "Google"}, {"enabled", true}}}}});
    });
    site.route("POST", kMobile + QStringLiteral("/oauth/start"), [s](const SiteRequest &request) {
        // A body that isn't a JSON object gives an empty provider, which falls through to the 400
        // reply below. The check comes before anything is stored, so a refused start leaves no
        // attempt behind.
        const QString provider = QJsonDocument::fromJson(request.body).object().value("provider").toString();
        QString authorize;
        if (provider == QLatin1String("microsoft"))
            authorize = QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/authorize");
        else if (provider == QLatin1String("google"))
            authorize = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
        else
            return SiteReply::wpError(400, QStringLiteral("zentrovia_oauth_provider"),
                                      QStringLiteral("Fournisseur de connexion inconnu."));
        // Listening over TLS, the stand-in plays the provider too: its own sign-in page, in the
        // member's browser.
        if (!s->tlsOrigin().isEmpty())
            authorize = s->tlsOrigin() + QStringLiteral("/oauth-stand-in/authorize");
        SiteOauthAttempts &oauth = s->store<SiteOauthAttempts>();
        // Id128 writes the UUID as 32 hexadecimal digits without braces or dashes, so it can be
        // appended to the authorize URL without escaping.
        const QString state = QUuid::createUuid().toString(QUuid::Id128);
        // The attempt must be stored before the reply goes out, as the client may ask for
        // completion straight away. `lastState` remembers the newest attempt for an approval
        // opened without a state.
        oauth.attempts.insert(state, SiteOauthAttempts::Attempt{provider});
        oauth.lastState = state;
        return SiteReply::json(QJsonObject{{"success", true},
                                           {"state", state},
                                           {"authorize_url", authorize + QStringLiteral("?state=") + state}});
    });
    site.route("GET", kMobile + QStringLiteral("/oauth/complete"), [s](const SiteRequest &request) {
        SiteOauthAttempts &oauth = s->store<SiteOauthAttempts>();
        const QString state = request.queryValue(QStringLiteral("state"));
        const auto it = oauth.attempts.find(state);
        // A state that was already collected ends up here too, because the complete route removes
        // settled attempts. A client that asks again after a success therefore gets a 400.
        if (it == oauth.attempts.end())
            return SiteReply::json(
                QJsonObject{{"success", false}, {"message", "Tentative de connexion inconnue ou expirée."}},
                400);
        switch (it->outcome) {
        // The attempt stays in place, so the client can keep asking with the same state until it
        // is approved or fails.
        case SiteOauthAttempts::Attempt::Outcome::Pending:
            return SiteReply::json(QJsonObject{{"pending", true}}, 202);
        case SiteOauthAttempts::Attempt::Outcome::Failed: {
            // The message is copied before the erase, which destroys the attempt that `it` points
            // to.
            const QString message = it->failure;
            oauth.attempts.erase(it);
            return SiteReply::json(QJsonObject{{"success", false}, {"message", message}}, 400);
        }
        case SiteOauthAttempts::Attempt::Outcome::Approved:
            break;
        }
        // Copied for the same reason: the user id and cookie flag are still needed after the
        // attempt is gone. Erasing it on this first read is what makes an approval usable only
        // once.
        const SiteOauthAttempts::Attempt attempt = *it;
        oauth.attempts.erase(it);
        SiteReply reply = SiteReply::json(QJsonObject{{"success", true}});
        // An approval without cookies still answers "success": true, so a client has to check that
        // the login cookies really arrived.
        if (attempt.withCookies) {
            for (const auto &[name, value] : s->store<SiteAccounts>().loginCookieHeaders(attempt.userId))
                reply.withHeader(name, value);
        }
        return reply;
    });
    // The provider's sign-in page: one link per demo member, each to the approval below.
    site.route("GET", QStringLiteral("/oauth-stand-in/authorize"), [s](const SiteRequest &request) {
        const SiteOauthAttempts &oauth = s->store<SiteOauthAttempts>();
        const QString state = request.queryValue(QStringLiteral("state"));
        const auto it = oauth.attempts.constFind(state);
        if (it == oauth.attempts.constEnd())
            return SiteReply::html(
                page(QStringLiteral("Connexion"), QStringLiteral("<p>Tentative inconnue.</p>")), 404);
        QString links;
        for (const SiteUser &user : s->store<SiteAccounts>().users) {
            // Percent-encoding comes first, for the query string, and HTML escaping second, for
            // the attribute, where it also turns the ampersand into an entity. Both values go in
            // with a single arg() call: a slash in the state becomes "%2F", and a chained second
            // arg() would take its "%2" for the login's placeholder.
            const QString href = QStringLiteral("/oauth-stand-in/approve?state=%1&login=%2")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(state)),
                                          QString::fromLatin1(QUrl::toPercentEncoding(user.login)));
            links += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                         .arg(href.toHtmlEscaped(), user.displayName.toHtmlEscaped());
        }
        // The links are already escaped markup and contain percent sequences, so they too go in
        // together with the provider's name in one arg() call.
        return SiteReply::html(page(QStringLiteral("Connexion"),
                                    QStringLiteral("<h1>Connexion avec %1 (site de démonstration)</h1>\n"
                                                   "<p>Choisissez le membre à connecter :</p>\n<ul>\n%2</ul>")
                                        .arg(it->provider.toHtmlEscaped(), links)));
    });
    // Stands in for the provider's page when the client runs by hand: opening it in a browser signs
    // the given member in for that attempt.
    site.route("GET", QStringLiteral("/oauth-stand-in/approve"), [s](const SiteRequest &request) {
        SiteAccounts &accounts = s->store<SiteAccounts>();
        const SiteUser *user = accounts.byLogin(request.queryValue(QStringLiteral("login")));
        SiteOauthAttempts &oauth = s->store<SiteOauthAttempts>();
        // Without a state the newest attempt is meant, so opening the page with just a login is
        // enough when working by hand. With two attempts open, the older one needs its state in
        // the query.
        const QString state = request.queryValue(QStringLiteral("state")).isEmpty()
                                  ? oauth.lastState
                                  : request.queryValue(QStringLiteral("state"));
        // `lastState` isn't reset when its attempt is collected, so the fallback can name one that
        // is gone. Testing for the attempt here answers 404 in that case and keeps approve() from
        // creating a new one.
        if (!user || !oauth.attempts.contains(state))
            return SiteReply::html(
                page(QStringLiteral("Connexion"), QStringLiteral("<p>Tentative inconnue.</p>")), 404);
        // This only marks the attempt; the browser gets no login cookies. They go to the client
        // that asks the complete route next with the same state.
        oauth.approve(state, user->id);
        return SiteReply::html(
            page(QStringLiteral("Connexion"),
                 QStringLiteral("<p>Connexion réussie, vous pouvez revenir dans l’application.</p>")));
    });
}
