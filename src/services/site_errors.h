#pragma once

#include "utils/app_error.h"

#include <QString>
#include <optional>

/// What the member reads when the site refuses a request. WordPress answers every REST refusal as
/// {code, message, data: {status}}, its `message` in the site's language (English on a site without
/// its French pack, and a security plugin's texts stay English on a French site): the client reads
/// the `code` and the status, and says it in its own French. The table of codes is in
/// site_errors.cpp; WpApiService::replyFailure applies it to every refused reply.
///
/// The rules, in order:
/// 1. A code of the table gives the table's text, whatever route answered and whatever it said.
/// 2. A site that fails (5xx, a page that is not JSON) says so (WpApiService::unavailableText).
/// 3. The site's own routes (its plugins' namespaces) write their refusals for members, in French:
///    their `message`, made one plain line, is shown as it came.
/// 4. Anything else, WordPress's own routes above all, gives a text of the status alone.
namespace SiteErrors {

/// A refused reply, as the failure path has read it.
struct Refusal {
    int status = 0;
    QString code;               ///< WordPress's `code`; "" when the reply has none
    bool sitesOwnRoute = false; ///< the request went to one of the site's plugin namespaces
    bool signedIn = false;      ///< the jar held a login cookie when the reply came
};

/// The member's text for a refusal whose code the client knows (rule 1), with the site's code kept
/// for the code's decisions; nothing for another code.
std::optional<AppError> known(const Refusal &refusal);
/// Rule 4: the text of a refusal the client cannot say better than by its status.
AppError byStatus(const Refusal &refusal);

/// The site lets only its members read this (REST closed to guests): "Connectez-vous pour lire ce
/// contenu.", of kind SignInRequired.
QString signInText();
/// The member's password was taken but the site cannot say who is signed in: its member routes fail.
QString acceptedButFailingText(int status);

} // namespace SiteErrors
