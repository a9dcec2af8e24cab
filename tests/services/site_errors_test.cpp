// What the member reads when the site refuses a request: WordPress's codes in the client's French,
// whatever language the site answered in; the site's own routes' French messages as they came.

#include "services/wp_api_service_testing.h"
#include "support/test_support.h"
#include "utils/app_error.h"

using T = WpApiServiceTesting;

namespace {

class SiteErrorsTest : public SiteTest {
protected:
    /// The failure that a GET of `path` (under the site's folder `folder`) answered with `reply` gives.
    AppError failureOf(const QString &path, const SiteReply &reply, const QString &folder = {}) {
        site->script("GET", folder + path, reply);
        try {
            (void)runSync(T::getJson(T::siteUri(path)));
        } catch (const AppError &e) {
            return e;
        }
        ADD_FAILURE() << "no failure for " << path.toStdString();
        return AppError(QString());
    }
};

const QString kSignIn = QStringLiteral("Connectez-vous pour lire ce contenu.");
const QString kWordPressRoute = QStringLiteral("/wp-json/wp/v2/posts");
const QString kSiteRoute = QStringLiteral("/wp-json/zentrovia/v1/community/feed");

struct Case {
    const char *code;
    int status;
    bool signedIn;
    QString expected;
    bool signIn = false;
};

TEST_F(SiteErrorsTest, KnownCodesReadInFrenchOnEveryRoute) {
    // WordPress's English, or another language: the words never reach the member, the code decides.
    const QString english = QStringLiteral("Sorry, you are not allowed to do that.");
    const QList<Case> cases{
        {"rest_not_logged_in", 401, false, kSignIn, true},
        {"rest_forbidden", 401, false, kSignIn, true},
        {"rest_forbidden", 403, true, "Le site ne vous autorise pas à faire cela."},
        {"rest_no_route", 404, false, "Cette fonction n’est pas disponible sur ce site."},
        {"rest_invalid_param", 400, false, "Le site n’a pas compris la demande."},
        {"rest_cannot_read", 401, false, "Vous n’avez pas accès à ce contenu."},
        {"rest_post_invalid_password", 403, false, "Ce contenu est protégé par un mot de passe."},
        {"rest_post_invalid_page_number", 400, false, "Il n’y a rien de plus à afficher."},
        {"rest_comment_login_required", 401, false, "Connectez-vous pour commenter."},
        {"comment_flood", 409, true,
         "Vous commentez trop vite : patientez quelques secondes avant de réessayer."},
    };
    for (const QString &path : {kWordPressRoute, kSiteRoute}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(path.toStdString() + " " + c.code + " " + std::to_string(c.status));
            T::resetJar();
            if (c.signedIn)
                T::setCookie("wordpress_logged_in_x", "tok");
            const AppError e = failureOf(path, SiteReply::wpError(c.status, c.code, english));
            EXPECT_EQ(e.message(), c.expected);
            EXPECT_EQ(e.kind() == AppError::Kind::SignInRequired, c.signIn);
            EXPECT_EQ(e.siteCode(), c.code);
            EXPECT_FALSE(e.message().contains(english));
        }
    }
}

TEST_F(SiteErrorsTest, OtherRefusalsOfWordPressReadByTheirStatus) {
    // A code the client does not know, from WordPress or another plugin: its message is in the site's
    // language, so the member reads the status.
    const QList<std::tuple<int, QString, bool>> cases{
        {400, "Erreur du site (400).", false},
        {403, "Erreur du site (403).", false},
        {409, "Erreur du site (409).", false},
        {401, kSignIn, true},
        {500, "Le site est indisponible (500). Réessayez plus tard.", false},
    };
    const QString english = QStringLiteral("Status is forbidden.");
    for (const auto &[status, expected, signIn] : cases) {
        SCOPED_TRACE(status);
        const AppError e =
            failureOf(kWordPressRoute, SiteReply::wpError(status, "rest_forbidden_status", english));
        EXPECT_EQ(e.message(), expected);
        EXPECT_EQ(e.kind() == AppError::Kind::SignInRequired, signIn);
    }
    // Another plugin under /wp-json/ is not the site's own.
    EXPECT_EQ(failureOf("/wp-json/zentrovia-extra/v1/x", SiteReply::wpError(400, "x", "Nope")).message(),
              "Erreur du site (400).");
}

TEST_F(SiteErrorsTest, SiteRoutesKeepTheirOwnFrenchMessages) {
    const QString refused = QStringLiteral("Vous ne pouvez pas rejoindre ce serveur.");
    for (const QString &path : {kSiteRoute, QStringLiteral("/wp-json/zentrovia-agenda/v1/events")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(failureOf(path, SiteReply::wpError(403, "zentrovia_forbidden", refused)).message(),
                  refused);
        // A guest turned away by the site's own words may sign in.
        const AppError guest =
            failureOf(path, SiteReply::wpError(401, "zentrovia_login", "Connexion requise."));
        EXPECT_EQ(guest.message(), "Connexion requise.");
        EXPECT_EQ(guest.kind(), AppError::Kind::SignInRequired);
        // WordPress's fatal-error handler answers on any route, in its own words.
        EXPECT_EQ(failureOf(path, SiteReply::wpError(500, "internal_server_error",
                                                     "There has been a critical "
                                                     "error on this website."))
                      .message(),
                  "Le site est indisponible (500). Réessayez plus tard.");
    }
}

TEST_F(SiteErrorsTest, SiteUnderAFolderKnowsItsOwnRoutes) {
    T::setSettings(site->origin() + "/blog");
    const QString refused = QStringLiteral("Ce salon est complet.");
    EXPECT_EQ(
        failureOf("/wp-json/zentrovia/v1/r", SiteReply::wpError(409, "full", refused), "/blog").message(),
        refused);
    EXPECT_EQ(failureOf("/wp-json/wp/v2/r", SiteReply::wpError(409, "full", "Full."), "/blog").message(),
              "Erreur du site (409).");
    // The site's routes are its own only under its folder.
    T::setSettings(site->origin());
    EXPECT_EQ(failureOf("/blog/wp-json/zentrovia/v1/r", SiteReply::wpError(409, "full", refused)).message(),
              "Erreur du site (409).");
}

} // namespace
