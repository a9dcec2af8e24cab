#include "services/site_errors.h"

#include <QHash>

namespace {

using Kind = AppError::Kind;

/// One known code: the member's text, and when the refusal asks the member to sign in.
struct Entry {
    QString text;
    /// Signing in lets the member read this: always, or only for a 401 to a guest (WordPress's own
    /// permission refusal, which a signed-in member gets as 403).
    enum class SignIn { Never, Always, GuestUnauthorized };
    SignIn signIn = SignIn::Never;
};

// WordPress's codes (core 6.1, and the REST-closing setting of security plugins), by what the member
// was doing. A code is here when its words would be wrong or foreign for a member; the site's own
// routes keep theirs otherwise (site_errors.h, rule 3). Keep the texts short, French, and free of
// the site's internals (no route, parameter or code names).
const QHash<QString, Entry> &table() {
    static const QHash<QString, Entry> entries{
        // Reading: the site or one of its routes is closed to guests.
        {QStringLiteral("rest_not_logged_in"), {SiteErrors::signInText(), Entry::SignIn::Always}},
        {QStringLiteral("rest_forbidden"),
         {QStringLiteral("Le site ne vous autorise pas à faire cela."), Entry::SignIn::GuestUnauthorized}},
        {QStringLiteral("rest_cannot_read"), {QStringLiteral("Vous n’avez pas accès à ce contenu.")}},
        {QStringLiteral("rest_cannot_read_post"),
         {QStringLiteral("Les commentaires de cet article ne sont pas accessibles.")}},
        {QStringLiteral("rest_forbidden_context"), {QStringLiteral("Le site a refusé la demande.")}},
        {QStringLiteral("rest_forbidden_param"), {QStringLiteral("Le site a refusé la demande.")}},
        {QStringLiteral("rest_post_invalid_password"),
         {QStringLiteral("Ce contenu est protégé par un mot de passe.")}},
        {QStringLiteral("rest_post_incorrect_password"),
         {QStringLiteral("Ce contenu est protégé par un mot de passe.")}},
        {QStringLiteral("rest_cookie_invalid_nonce"),
         {QStringLiteral("La vérification de sécurité du site a échoué. Réessayez.")}},

        // Reading: what was asked for does not exist (a site without the plugin, a post deleted).
        {QStringLiteral("rest_no_route"),
         {QStringLiteral("Cette fonction n’est pas disponible sur ce site.")}},
        {QStringLiteral("rest_post_invalid_id"), {QStringLiteral("Cet article est introuvable.")}},
        {QStringLiteral("rest_user_invalid_id"), {QStringLiteral("Ce membre est introuvable.")}},
        {QStringLiteral("rest_comment_invalid_id"), {QStringLiteral("Ce commentaire est introuvable.")}},
        {QStringLiteral("rest_post_invalid_page_number"),
         {QStringLiteral("Il n’y a rien de plus à afficher.")}},
        {QStringLiteral("rest_invalid_param"), {QStringLiteral("Le site n’a pas compris la demande.")}},
        {QStringLiteral("rest_missing_callback_param"),
         {QStringLiteral("Le site n’a pas compris la demande.")}},

        // Commenting.
        {QStringLiteral("rest_comment_login_required"), {QStringLiteral("Connectez-vous pour commenter.")}},
        {QStringLiteral("rest_comment_author_data_required"),
         {QStringLiteral("Nom et e-mail requis pour commenter.")}},
        {QStringLiteral("comment_flood"),
         {QStringLiteral("Vous commentez trop vite : patientez quelques secondes avant de réessayer.")}},
        {QStringLiteral("comment_duplicate"), {QStringLiteral("Ce commentaire a déjà été envoyé.")}},
        {QStringLiteral("rest_comment_closed"),
         {QStringLiteral("Les commentaires sont fermés pour cet article.")}},
        {QStringLiteral("rest_comment_invalid_post_id"),
         {QStringLiteral("Cet article n’accepte pas de commentaire.")}},
        {QStringLiteral("rest_comment_draft_post"),
         {QStringLiteral("Cet article n’accepte pas de commentaire.")}},
        {QStringLiteral("rest_comment_content_invalid"),
         {QStringLiteral("Ce commentaire est vide ou n’est pas accepté.")}},
    };
    return entries;
}

bool asksToSignIn(const Entry &entry, const SiteErrors::Refusal &refusal) {
    switch (entry.signIn) {
    case Entry::SignIn::Always:
        return true;
    case Entry::SignIn::GuestUnauthorized:
        return refusal.status == 401 && !refusal.signedIn;
    case Entry::SignIn::Never:
        break;
    }
    return false;
}

} // namespace

namespace SiteErrors {

QString signInText() {
    return QStringLiteral("Connectez-vous pour lire ce contenu.");
}

QString acceptedButFailingText(int status) {
    return QStringLiteral("Le site a accepté votre mot de passe mais ne répond pas correctement (%1). "
                          "Réessayez plus tard.")
        .arg(status);
}

std::optional<AppError> known(const Refusal &refusal) {
    const auto it = table().find(refusal.code);
    if (refusal.code.isEmpty() || it == table().end())
        return std::nullopt;
    if (asksToSignIn(*it, refusal))
        return AppError(signInText(), Kind::SignInRequired, refusal.code);
    return AppError(it->text, Kind::Plain, refusal.code);
}

AppError byStatus(const Refusal &refusal) {
    // HTTP's own word for "who are you?": a guest may sign in.
    if (refusal.status == 401 && !refusal.signedIn)
        return AppError(signInText(), Kind::SignInRequired, refusal.code);
    // What a server or a proxy in front of it answers to an upload over its limit.
    if (refusal.status == 413)
        return AppError(QStringLiteral("Le fichier est trop lourd pour le site."), Kind::Plain, refusal.code);
    return AppError(QStringLiteral("Erreur du site (%1).").arg(refusal.status), Kind::Plain, refusal.code);
}

} // namespace SiteErrors
