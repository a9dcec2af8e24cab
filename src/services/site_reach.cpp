/*
 * Holds one process-wide keyring message, replaced whole by each note, and recognises a
 * certificate refusal by rethrowing the failure.
 */
#include "services/site_reach.h"

#include "utils/app_error.h"

namespace {

QString &problem() {
    static QString cause;
    return cause;
}

} // namespace

namespace SiteReach {

QString keyringProblem() {
    return problem();
}

void noteKeyringProblem(const QString &cause) {
    problem() = cause;
}

QString certificateText() {
    return QStringLiteral("Le certificat du site n’est pas valide : la connexion a été refusée.");
}

bool isCertificateRefusal(const std::exception_ptr &failure) {
    try {
        // `failure` must not be null: rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        // Time-outs and an unreachable site are Transport too, so only the text tells them apart.
        return error.kind() == AppError::Kind::Transport && error.message() == certificateText();
    } catch (...) {
    }
    return false;
}

} // namespace SiteReach
