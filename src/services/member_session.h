#pragma once

#include "models/member_profile_record.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class SharedOperation;

/// The signed-in member of this run: one for the process, the only holder of "who is signed in".
///
/// C++ (state objects, services):
///   MemberSession &session = MemberSession::instance();
///   session.signedIn(), session.userId(), session.profile()   // profile(): the site's whole record
///   co_await session.reload();                 // refetches the profile; any failure means signed out
///   co_await session.signIn(login, password, remember)        // true when signed in; throws on transport
///   co_await session.completeOauthSignIn(state)               // the browser sign-in's end, likewise
///   co_await session.signOut();                // never fails; the member is signed out afterwards
///   connect(&session, &MemberSession::memberChanged, ...)     // another member, or none
///   connect(&session, &MemberSession::profileChanged, ...)    // anything shown of the member
/// QML (import Zentrovia.Widgets): MemberSession.signedIn, .userId, .displayName, .username,
///   .avatarUrl, .email, .loading; MemberSession.refresh() starts a reload.
///
/// Rules:
/// - Sign-in, browser sign-in and reload complete only once the session shows their outcome.
/// - A new member (or none, at sign-out) reaches the messenger cache first: the cache is scoped to
///   that member before `memberChanged` is emitted, so a listener reads and writes the new member's
///   entries only. A reload that fails signs the session out but leaves the cache as it is (a network
///   failure is no sign-out); only signOut() empties it.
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

    /// Fetches the member's profile: signed in with it, signed out on any failure. Never fails.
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

    MemberSession(const MemberSession &) = delete;
    MemberSession &operator=(const MemberSession &) = delete;

signals:
    /// Who is signed in changed: another user id, a sign-in or a sign-out.
    void memberChanged();
    /// Anything the properties show changed; also emitted with every memberChanged.
    void profileChanged();
    void loadingChanged();

private:
    MemberSession() = default;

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
    /// A cache that could not be scoped or emptied: a transient notification, in French.
    static void reportCacheFailure(const std::exception &failure);

    std::optional<MemberProfileRecord> m_profile;
    quint64 m_latestRequest = 0; ///< the request whose outcome counts
    /// The reload or sign-out of m_latestRequest while it runs; reloads asked meanwhile wait for it.
    std::shared_ptr<SharedOperation> m_pendingReload;
    int m_fetches = 0;
};
