#pragma once

#include <QString>
#include <exception>
#include <string>

/// The failure of a site call or of a client-side rule. It carries the French message that the
/// member sees; `display()` is the printed form ("Exception: " followed by the message).
class AppError : public std::exception {
public:
    enum class Kind {
        Plain,     ///< a rule of the client or the site's own message
        Format,    ///< a reply that the JSON reader could not decode
        Transport, ///< no connection, a cut connection, TLS, name resolution
    };

    explicit AppError(QString message, Kind kind = Kind::Plain);

    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    /// The printed form shown to the member: "Exception: …", or "FormatException: …" for a reply
    /// that is not JSON.
    QString display() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    Kind m_kind;
    std::string m_what;
};

/// The printed form of whatever a site call threw: an AppError's `display()`, else the text of a
/// standard exception.
QString errorDisplay(const std::exception &error);
/// The same for a failure caught as a pointer (`std::current_exception()`); a throw of something
/// that is not an exception reads "Exception: erreur inconnue". `failure` must not be null.
QString errorDisplay(const std::exception_ptr &failure);
