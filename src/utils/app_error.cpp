#include "utils/app_error.h"

AppError::AppError(QString message, Kind kind) : m_message(std::move(message)), m_kind(kind) {
    m_what = display().toStdString();
}

QString AppError::display() const {
    return (m_kind == Kind::Format ? QStringLiteral("FormatException: ") : QStringLiteral("Exception: ")) +
           m_message;
}

QString errorDisplay(const std::exception &error) {
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return app->display();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

QString errorDisplay(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return errorDisplay(error);
    } catch (...) {
        return QStringLiteral("Exception: erreur inconnue");
    }
}
