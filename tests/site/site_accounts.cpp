#include "site_accounts.h"

#include <QUuid>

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
    const QString token =
        QStringLiteral("%1%7C%2").arg(userId).arg(QUuid::createUuid().toString(QUuid::Id128));
    sessions.insert(token, userId);
    return token;
}

void SiteAccounts::closeSession(const SiteRequest &request) {
    const auto cookies = request.cookies();
    sessions.remove(cookies.value(kLoginCookie));
}

int SiteAccounts::userIdFor(const SiteRequest &request) const {
    const auto cookies = request.cookies();
    return sessions.value(cookies.value(kLoginCookie), 0);
}

SiteHeaders SiteAccounts::loginCookieHeaders(int userId) {
    const QString token = openSession(userId);
    return {
        {"Set-Cookie", "wordpress_test_cookie=WP%20Cookie%20check; path=/; secure"},
        {"Set-Cookie", "wordpress_sec_zvrstandin=" + token.toUtf8() + "; path=/wp-admin; secure; HttpOnly"},
        {"Set-Cookie", kLoginCookie.toUtf8() + "=" + token.toUtf8() + "; path=/; secure; HttpOnly"},
    };
}

void seedDemoAccounts(SiteAccounts &accounts) {
    if (!accounts.users.isEmpty())
        return;
    accounts.users = {
        {1, QStringLiteral("camille"), QStringLiteral("motdepasse"), QStringLiteral("Camille Laurent"),
         QStringLiteral("camille@example.fr"), QString(),
         QStringLiteral("Joueuse de RPG et de jeux de rythme.")},
        {2, QStringLiteral("lucas"), QStringLiteral("motdepasse"), QStringLiteral("Lucas Moreau"),
         QStringLiteral("lucas@example.fr"), QString(), QStringLiteral("Speedrunner du dimanche.")},
    };
}
