/*
 * Turns a failure into the text a screen shows: an AppError keeps its own message, anything else
 * gets a fixed French sentence.
 */
#include "utils/app_error.h"

#include <QDebug>

AppError::AppError(QString message, Kind kind) : AppError(std::move(message), kind, QString()) {}

AppError::AppError(QString message, Kind kind, QString siteCode)
    : m_message(std::move(message)), m_kind(kind), m_siteCode(std::move(siteCode)) {
    // Reads the member, since `message` has already been moved from; the UTF-8 copy must live as
    // long as the object because `what()` returns a pointer into it.
    m_what = m_message.toStdString();
}

QString AppError::display() const {
    return m_message;
}

QString errorDisplay(const std::exception &error) {
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return app->display();
    qWarning().noquote() << "unexpected failure:" << QString::fromUtf8(error.what());
    return QStringLiteral("Erreur inattendue.");
}

QString errorDisplay(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        // Caught by reference, so the other overload's `dynamic_cast` still sees an AppError.
        return errorDisplay(error);
    } catch (...) {
        return QStringLiteral("Erreur inconnue.");
    }
}
