#pragma once

#include <QString>
#include <exception>
#include <string>

/// The failure of a site call or of a client-side rule. It carries the French message that the
/// member sees; `display()` is the form a screen shows.
class AppError : public std::exception {
public:
    enum class Kind {
        Plain,     ///< a rule of the client or the site's own message
        Format,    ///< a reply that the JSON reader could not decode
        Transport, ///< no connection, a cut connection, TLS, name resolution
        /// The site lets only its members read this: signing in may help (a view offers it).
        SignInRequired,
        /// The site answered but failed (a server error, a page instead of JSON): it said nothing
        /// about what was asked, and a later try may find it working.
        SiteFailing,
    };

    explicit AppError(QString message, Kind kind = Kind::Plain);
    /// A refusal of the site, with the WordPress error code its reply carried (rest_no_route…).
    AppError(QString message, Kind kind, QString siteCode);

    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    /// The `code` of the site's refusal, for the code's decisions (a missing route, a closed site);
    /// empty when the failure is not a refusal of the site or it gave none.
    const QString &siteCode() const { return m_siteCode; }
    /// The text shown to the member: the message alone, whatever the kind (the kind is for the
    /// code's decisions, never for the member's eyes).
    QString display() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    Kind m_kind;
    QString m_siteCode;
    std::string m_what;
};

/// The text shown to the member for whatever a site call threw: an AppError's `display()`; any
/// other failure comes from a library and its text names internals, so it reads "Erreur
/// inattendue." (its own text goes to the log).
QString errorDisplay(const std::exception &error);
/// The same for a failure caught as a pointer (`std::current_exception()`); a throw of something
/// that is not an exception reads "Erreur inconnue.". `failure` must not be null.
QString errorDisplay(const std::exception_ptr &failure);
