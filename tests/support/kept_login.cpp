/*
 * Puts a cookie jar with a single login cookie into the store, as compact JSON text under the
 * jar's key.
 */
#include "support/kept_login.h"

#include "site_accounts.h"

#include <QJsonDocument>
#include <QJsonObject>

void keepLoginCookie(MemorySecureStore &store, const QString &session) {
    store.entries.insert(QStringLiteral("zvr_wp_cookie_map_v1"),
                         QString::fromUtf8(QJsonDocument(QJsonObject{{SiteAccounts::kLoginCookie, session}})
                                               .toJson(QJsonDocument::Compact)));
}
