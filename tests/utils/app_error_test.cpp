#include "utils/app_error.h"

#include <gtest/gtest.h>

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

// A failure caught as a pointer prints as the same failure caught by reference would.
TEST(AppErrorTest, CaughtFailurePrintsAsItsException) {
    struct Case {
        std::exception_ptr failure;
        const char *printed;
    };
    const Case cases[] = {
        {caught([] { throw AppError(QStringLiteral("Accès refusé.")); }), "Exception: Accès refusé."},
        {caught([] { throw AppError(QStringLiteral("Réponse illisible"), AppError::Kind::Format); }),
         "FormatException: Réponse illisible"},
        {caught([] { throw AppError(QStringLiteral("Hors ligne"), AppError::Kind::Transport); }),
         "Exception: Hors ligne"},
        {caught([] { throw std::runtime_error("disque plein"); }), "Exception: disque plein"},
        {caught([] { throw 42; }), "Exception: erreur inconnue"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorDisplay(c.failure).toStdString(), c.printed);
}

} // namespace
