#include "utils/app_error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

template <typename Throw> std::exception_ptr caught(Throw raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// What a member reads is the failure's own French text: the kind of an AppError never shows, and
// a library's exception (whose text names internals) reads as a plain French failure.
TEST(AppErrorTest, CaughtFailureReadsAsItsMessageAlone) {
    struct Case {
        std::exception_ptr failure;
        const char *printed;
    };
    const Case cases[] = {
        {caught([] { throw AppError(QStringLiteral("Accès refusé.")); }), "Accès refusé."},
        {caught([] { throw AppError(QStringLiteral("Réponse illisible"), AppError::Kind::Format); }),
         "Réponse illisible"},
        {caught([] { throw AppError(QStringLiteral("Hors ligne"), AppError::Kind::Transport); }),
         "Hors ligne"},
        {caught([] { throw std::length_error("basic_string::_M_create"); }), "Erreur inattendue."},
        {caught([] { throw std::bad_alloc(); }), "Erreur inattendue."},
        {caught([] { throw 42; }), "Erreur inconnue."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorDisplay(c.failure).toStdString(), c.printed);
        try {
            std::rethrow_exception(c.failure);
        } catch (const std::exception &error) {
            EXPECT_EQ(errorDisplay(error).toStdString(), c.printed) << "caught by reference";
        } catch (...) {
        }
    }
}

} // namespace
