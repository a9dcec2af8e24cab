#pragma once

#include "stand_in_site.h"

#include <QHash>
#include <QString>

/// The stand-in site's OAuth attempts: each `state` stays pending until the member "finishes in the
/// browser" (a test, or the approval page of the stand-in, decides how it ends).
struct SiteOauthAttempts {
    struct Attempt {
        QString provider;
        enum class Outcome { Pending, Approved, Failed } outcome = Outcome::Pending;
        int userId = 0;
        bool withCookies = true; ///< the completion reply sets the login cookies
        QString failure;
    };

    QHash<QString, Attempt> attempts;
    /// The state of the last attempt started.
    QString lastState;

    /// The member signed in at the provider.
    void approve(const QString &state, int userId, bool withCookies = true);
    /// The provider or the site refused the sign-in.
    void fail(const QString &state, const QString &message);
};

/// The login nonce that the stand-in site prints into its pages and checks on the member form.
struct SiteLoginNonce {
    QString value = QStringLiteral("7f3c9a1e52");
};
