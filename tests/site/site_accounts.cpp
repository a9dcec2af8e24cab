/*
 * Decides which member a request speaks for. Signing in makes a token that is both the key in
 * `sessions` and the value of the login cookie, and later requests are looked up by that cookie.
 * REST nonces sit in a second map under the same token, made on demand and dropped when the
 * session closes. Opening or closing a session rewrites the sessions file if one is set; nonces
 * stay in memory. The members have to be seeded before keepSessionsIn reads that file, because it
 * skips sessions of unknown ids.
 */
#include "site_accounts.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QUuid>

namespace {

// Rewrites the whole file as one JSON object of token to user id. QSaveFile puts the new content
// in place at commit(), so an interrupted write leaves the previous file intact.
void saveSessions(const SiteAccounts &accounts) {
    if (accounts.sessionsFile.isEmpty())
        return;
    QJsonObject stored;
    for (auto it = accounts.sessions.cbegin(); it != accounts.sessions.cend(); ++it)
        stored.insert(it.key(), it.value());
    QSaveFile file(accounts.sessionsFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

} // namespace

void SiteAccounts::keepSessionsIn(const QString &path) {
    // Set before the read, so that on a first run, with no file yet, the next sign-in creates it.
    sessionsFile = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Content that is not valid JSON gives an empty object, and so no sessions.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (byId(it.value().toInt()))
            sessions.insert(it.key(), it.value().toInt());
    }
}

// Login and email are compared without regard to case, and the first match wins. The pointer leads
// into `users`, so it holds only until that list changes.
const SiteUser *SiteAccounts::byLogin(const QString &loginOrEmail) const {
    for (const SiteUser &user : users) {
        if (user.login.compare(loginOrEmail, Qt::CaseInsensitive) == 0 ||
            user.email.compare(loginOrEmail, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

const SiteUser *SiteAccounts::byId(int id) const {
    for (const SiteUser &user : users) {
        if (user.id == id)
            return &user;
    }
    return nullptr;
}

QString SiteAccounts::openSession(int userId) {
    // arg() fills the lowest-numbered marker first: the id takes %1, the UUID takes %2, and "%7C",
    // which arg() also sees as a marker, is left as text. Member 2 gets "2%7C" and 32 hex digits.
    // A third arg() would overwrite it.
    const QString token =
        QStringLiteral("%1%7C%2").arg(userId).arg(QUuid::createUuid().toString(QUuid::Id128));
    sessions.insert(token, userId);
    saveSessions(*this);
    return token;
}

void SiteAccounts::closeSession(const SiteRequest &request) {
    const auto cookies = request.cookies();
    sessions.remove(cookies.value(kLoginCookie));
    restNonces.remove(cookies.value(kLoginCookie));
    saveSessions(*this);
}

int SiteAccounts::userIdFor(const SiteRequest &request) const {
    const auto cookies = request.cookies();
    return sessions.value(cookies.value(kLoginCookie), 0);
}

// Each call opens a new session, so a member can be signed in from several clients at once. The
// auth and login cookies below carry the same token.
SiteHeaders SiteAccounts::loginCookieHeaders(int userId, bool remember) {
    const QString token = openSession(userId);
    // As WordPress sets them over http (the stand-in's loopback): no `secure`, the plain auth
    // cookie (wordpress_sec_ is https's) on its two paths, and an expiry only for a remembered
    // sign-in (14 days), the others lasting the browser's session.
    QByteArray expiry;
    if (remember) {
        const QDateTime expires = QDateTime::currentDateTimeUtc().addDays(14);
        // The C locale keeps day and month names in English, as HTTP dates need. Max-Age is the
        // same span in seconds: 14 × 86400 = 1209600.
        expiry = "; expires=" +
                 QLocale::c().toString(expires, QStringLiteral("ddd, dd-MMM-yyyy hh:mm:ss")).toLatin1() +
                 " GMT; Max-Age=1209600";
    }
    const QByteArray value = token.toUtf8() + expiry;
    return {
        {"Set-Cookie", "wordpress_test_cookie=WP%20Cookie%20check; path=/"},
        {"Set-Cookie", "wordpress_zvrstandin=" + value + "; path=/wp-content/plugins; HttpOnly"},
        {"Set-Cookie", "wordpress_zvrstandin=" + value + "; path=/wp-admin; HttpOnly"},
        {"Set-Cookie", kLoginCookie.toUtf8() + "=" + value + "; path=/; HttpOnly"},
    };
}

QString SiteAccounts::restNonceFor(const SiteRequest &request) {
    const QString session = request.cookies().value(kLoginCookie);
    if (!sessions.contains(session))
        return {};
    // The reference creates the entry on first use and the line below fills it, so later requests
    // of the session get the same nonce.
    QString &nonce = restNonces[session];
    if (nonce.isEmpty())
        nonce = QUuid::createUuid().toString(QUuid::Id128).left(10);
    return nonce;
}

SiteAccounts::RestAuth SiteAccounts::restAuth(const SiteRequest &request, int *userId) const {
    const QByteArray nonce = request.header("x-wp-nonce");
    // Checked before the cookie: a signed-in member who sends no nonce is still a guest here.
    if (nonce.isEmpty())
        return RestAuth::Guest;
    const QString session = request.cookies().value(kLoginCookie);
    const int member = sessions.value(session, 0);
    // A session whose nonce was not yet asked for has none stored, so whatever the header holds is
    // refused. `userId` is left untouched unless the result is Member.
    if (member == 0 || restNonces.value(session) != QString::fromUtf8(nonce))
        return RestAuth::BadNonce;
    if (userId)
        *userId = member;
    return RestAuth::Member;
}

SiteReply restBadNonceReply() {
    return SiteReply::wpError(403, QStringLiteral("rest_cookie_invalid_nonce"),
                              QStringLiteral("Cookie check failed"));
}

void closeRestToGuests(StandInSite &site) {
    StandInSite *s = &site;
    // Returning nullopt lets the request go on to its route; paths outside /wp-json/ pass whoever
    // sends them.
    site.gate([s](const SiteRequest &request) -> std::optional<SiteReply> {
        if (!request.path.startsWith(QStringLiteral("/wp-json/")) ||
            s->store<SiteAccounts>().userIdFor(request))
            return std::nullopt;
        return SiteReply::wpError(401, QStringLiteral("rest_not_logged_in"),
                                  QStringLiteral("Only authenticated users can access the REST API."));
    });
}

void seedDemoAccounts(SiteAccounts &accounts) {
    // Keeps members that are already there, so seeding again changes nothing.
    if (!accounts.users.isEmpty())
        return;
    accounts.users = {
        {1, QStringLiteral("camille"), QStringLiteral("motdepasse"), QStringLiteral("Camille Laurent"),
         QStringLiteral("camille@example.fr"), QString(),
         QStringLiteral("Joueuse de RPG et de jeux de rythme.")},
        {2, QStringLiteral("lucas"), QStringLiteral("motdepasse"), QStringLiteral("Lucas Moreau"),
         QStringLiteral("lucas@example.fr"), QString(), QStringLiteral("Speedrunner du dimanche.")},
        {3, QStringLiteral("ines"), QStringLiteral("motdepasse"), QStringLiteral("Inès Garnier"),
         QStringLiteral("ines@example.fr"), QString(),
         QStringLiteral("Stratégie, 4X et soirées jeux de plateau.")},
        {4, QStringLiteral("theo"), QStringLiteral("motdepasse"), QStringLiteral("Théo Lefèvre"),
         QStringLiteral("theo@example.fr"), QString(),
         QStringLiteral("Combat, rétro et tournois du vendredi.")},
    };
}
