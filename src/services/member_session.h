#pragma once

#include "models/member_profile_record.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class SharedOperation;

/// The signed-in member of this run: one for the process, the only holder of "who is signed in".
///
/// C++ (state objects, services):
///   MemberSession &session = MemberSession::instance();
///   session.signedIn(), session.userId(), session.profile()   // profile(): the site's whole record
///   co_await session.reload();                 // refetches the profile; a refusal means signed out
///   co_await session.signIn(login, password, remember)        // true when signed in; throws on transport
///   co_await session.completeOauthSignIn(state)               // the browser sign-in's end, likewise
///   co_await session.signOut();                // never fails; the member is signed out afterwards
///   connect(&session, &MemberSession::memberChanged, ...)     // another member, or none
///   connect(&session, &MemberSession::profileChanged, ...)    // anything shown of the member
/// QML (import Zentrovia.Widgets): MemberSession.signedIn, .userId, .displayName, .username,
///   .avatarUrl, .email, .loading, .siteUnreachable; MemberSession.refresh() starts a reload.
///
/// Rules:
/// - Sign-in, browser sign-in and reload complete only once the session shows their outcome.
/// - A new member (or none, at sign-out) reaches the messenger cache first: the cache is scoped to
///   that member before `memberChanged` is emitted, so a listener reads and writes the new member's
///   entries only. Only signOut() and the site's own "not signed in" answer empty the cache.
/// - A network failure is no sign-out, nor is a site that fails. When the site cannot be reached
///   (refused, cut, silent, or its certificate refused), or answers with a server error or a page
///   that is not JSON, while the jar holds a login cookie, the member stays signed in as far as
///   this client knows, `siteUnreachable` is true and the member is told once. Who she is comes
///   from the member the cache is scoped to (kept with the preferences from her sign-in to her
///   sign-out), which is the member that login cookie was given to: the cookie alone names nobody
///   the client can read, and the scope alone would outlive a jar that is gone. Her full profile
///   comes once the site answers. The reload is tried again with growing delays, and at once when
///   the system reports the network back; a refused certificate is not tried again by itself
///   (another try would meet the same certificate). The site's own word that nobody is signed in
///   (`rest_not_logged_in`, a guest's nonce) ends the session as signOut() does; any other refusal,
///   or JSON of the wrong shape, signs the session out, the cache kept.
/// - The outcome of the latest request decides: a reload that was overtaken by a sign-in, a sign-out
///   or a later reload changes nothing when it ends. A reload asked while one of the same state is
///   running waits for that one instead of fetching again.
/// - `memberChanged` comes before `profileChanged`; both are emitted after the whole state is set.
class MemberSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY memberChanged)
    Q_PROPERTY(qint64 userId READ userId NOTIFY memberChanged)
    /// The name shown for the member: display name, else handle, else "Membre"; "" when signed out.
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    /// The member's handle (slug).
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    /// The avatar URL, already remapped for the configured origin.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    /// A profile fetch is running.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// Signed in, the site not answering: shown from the cache, read-only where sending needs it.
    Q_PROPERTY(bool siteUnreachable READ siteUnreachable NOTIFY reachabilityChanged)
public:
    /// The one session, made on first use; signed out until the first reload.
    static MemberSession &instance();
    /// The member who was signed in when the client last ran, kept with the preferences from his
    /// sign-in to his sign-out (a reload that fails keeps it, as it keeps the cache); 0 for none.
    static qint64 rememberedUserId();

    bool signedIn() const { return m_profile.has_value(); }
    /// The member's user id; 0 when signed out (or when the site gives none).
    qint64 userId() const { return m_profile ? m_profile->userId() : 0; }
    /// The member's profile as the site sent it; an empty record when signed out.
    const MemberProfileRecord &profile() const;
    QString displayName() const;
    QString username() const;
    QString avatarUrl() const;
    QString email() const;
    bool loading() const { return m_fetches > 0; }
    /// Signed in, but the site did not answer the last reload: what is shown is what the client kept.
    bool siteUnreachable() const { return m_unreachable; }

    /// Fetches the member's profile: signed in with it, signed out when the site refuses it, kept
    /// while the site cannot be reached or fails (see the rules). Never fails.
    QCoro::Task<> reload();
    /// Starts a reload without waiting for it.
    Q_INVOKABLE void refresh();
    /// Signs in with a login and password (the site client's three routes) and takes the member the
    /// sign-in read. True when the site signed the member in, false when it refused the password.
    /// `remember` keeps the login cookies for later runs. Transport failures of the sign-in routes,
    /// and a site that took the password but cannot say who signed in, are thrown.
    QCoro::Task<bool> signIn(QString login, QString password, bool remember);
    /// Waits for the browser sign-in `state` to end (the site client's completion poll) and, when it
    /// succeeded, loads the member. Fails as that poll fails.
    QCoro::Task<bool> completeOauthSignIn(QString state);
    /// Signs out at the site (whatever it answers), forgets the login cookies, empties the messenger
    /// cache, then reports the member gone. Never fails; a cache that could not be emptied is shown
    /// as a transient notification.
    QCoro::Task<> signOut();

    /// Tests: signed out with nothing running, as at process start.
    static void resetForTesting();
    /// Tests: the first delay before a reload is tried again, and the longest (2 s and 60 s).
    static void setRetryDelaysForTesting(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    MemberSession(const MemberSession &) = delete;
    MemberSession &operator=(const MemberSession &) = delete;

signals:
    /// Who is signed in changed: another user id, a sign-in or a sign-out.
    void memberChanged();
    /// Anything the properties show changed; also emitted with every memberChanged.
    void profileChanged();
    void loadingChanged();
    /// siteUnreachable changed (the site answered again, or stopped answering).
    void reachabilityChanged();

private:
    MemberSession();

    /// A reload that overtakes whatever runs (after a sign-in the jar is new). A profile already read
    /// (by the sign-in) is applied as a fetch's answer would be, without asking the site again.
    QCoro::Task<> load(std::optional<MemberProfileRecord> known = std::nullopt);
    /// One profile fetch (or `known`), applied unless a later request overtook it; a new member
    /// reaches the cache before the state changes.
    QCoro::Task<> fetchAndApply(quint64 request, std::optional<MemberProfileRecord> known);
    /// The site ended the session (its cookies were refused): signed out as by signOut(), with the
    /// member told.
    void endedBySite();
    /// Empties the messenger cache of the member who was signed out.
    QCoro::Task<> forgetMember();
    /// Puts the new state in place, then notifies.
    void setProfile(std::optional<MemberProfileRecord> profile);
    void setFetching(int delta);
    /// Enters or leaves the unreachable state; `retry` plans the next try (growing delays).
    void setUnreachable(bool unreachable, bool retry, const QString &notice);
    /// The network is back (the system says so): a pending retry runs now.
    void onNetworkReachable();
    /// A cache that could not be scoped or emptied: a transient notification, in French.
    static void reportCacheFailure(const std::exception &failure);

    std::optional<MemberProfileRecord> m_profile;
    quint64 m_latestRequest = 0; ///< the request whose outcome counts
    /// The reload or sign-out of m_latestRequest while it runs; reloads asked meanwhile wait for it.
    std::shared_ptr<SharedOperation> m_pendingReload;
    int m_fetches = 0;
    bool m_unreachable = false;
    QTimer m_retry; ///< the next reload while the site does not answer
    int m_retries = 0;
};
