#pragma once

#include "stand_in_site.h"

#include <QHash>
#include <QList>
#include <QString>
#include <type_traits>
#include <utility>

/// A member of the stand-in site.
struct SiteUser {
    int id = 0;
    QString login;
    QString password;
    QString displayName;
    QString email;
    QString avatarUrl;
    QString bio;
};

/// The members of the stand-in site and their cookie sessions, shared by every route module.
struct SiteAccounts {
    /// The name of the login cookie the site sets; the suffix stands for WordPress's site hash.
    static inline const QString kLoginCookie = QStringLiteral("wordpress_logged_in_zvrstandin");

    QList<SiteUser> users;
    QHash<QString, int> sessions; ///< login cookie value → user id
    QString sessionsFile;         ///< where the sessions are kept between runs (empty: nowhere)

    /// Keeps the sessions in a file, so that a remembered sign-in outlives a restart of the site
    /// program (the demo); reads the sessions an earlier run left there.
    void keepSessionsIn(const QString &path);

    const SiteUser *byLogin(const QString &loginOrEmail) const;
    const SiteUser *byId(int id) const;
    /// Opens a session and gives the login cookie's value.
    QString openSession(int userId);
    void closeSession(const SiteRequest &request);
    /// The signed-in member of a request (from its login cookie), or 0.
    int userIdFor(const SiteRequest &request) const;
    /// The Set-Cookie lines WordPress sends at sign-in; a remembered one expires after 14 days,
    /// another with the browser's session.
    SiteHeaders loginCookieHeaders(int userId, bool remember = true);

    // WordPress's REST cookie check: a request with login cookies runs as the member only with the
    // session's nonce in X-WP-Nonce; without one it runs as a guest, with a wrong one it is refused.
    QHash<QString, QString> restNonces; ///< login cookie value → nonce
    /// The nonce of a request's session, made on first use; "" without a session.
    QString restNonceFor(const SiteRequest &request);
    enum class RestAuth { Guest, Member, BadNonce };
    /// How WordPress's REST API sees a request; `userId` is set for a member.
    RestAuth restAuth(const SiteRequest &request, int *userId = nullptr) const;
};

/// Registers a route for signed-in members only: a request without a member's login cookie gets
/// `refusal` (each module answers with its own WordPress-shaped error), every other one runs the
/// handler with the member, given as the SiteUser or as the user id, whichever the handler takes:
///   memberRoute(site, "GET", path, notSignedIn(), [](const SiteRequest &r, qint64 me) { … });
template <typename Handler>
void memberRoute(StandInSite &site, const QByteArray &method, const QString &pathPattern, SiteReply refusal,
                 Handler handler) {
    StandInSite *s = &site;
    site.route(method, pathPattern,
               [s, refusal = std::move(refusal), handler = std::move(handler)](const SiteRequest &request) {
                   const SiteAccounts &accounts = s->store<SiteAccounts>();
                   const SiteUser *member = accounts.byId(accounts.userIdFor(request));
                   if (!member)
                       return refusal;
                   if constexpr (std::is_invocable_v<const Handler &, const SiteRequest &, const SiteUser &>)
                       return SiteReply(handler(request, *member));
                   else
                       return SiteReply(handler(request, qint64(member->id)));
               });
}

/// WordPress's refusal of a wrong X-WP-Nonce.
SiteReply restBadNonceReply();

/// REST closed to guests, as the usual security setting closes it (a `rest_authentication_errors`
/// filter): every REST route, the public lists too, answers 401 rest_not_logged_in in English to a
/// request without a member's login cookie.
void closeRestToGuests(StandInSite &site);

/// Seeds the demo members, all with the password motdepasse: camille (id 1), lucas (id 2), ines (id 3)
/// and theo (id 4).
void seedDemoAccounts(SiteAccounts &accounts);
