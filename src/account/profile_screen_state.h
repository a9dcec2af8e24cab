#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

struct MemberProfileRecord;

/// The state of the member's own profile page: what it shows (the spinner while it reloads the
/// member, the profile of MemberSession, or the sign-in page in its place while no member is signed
/// in), the values it derives from the profile, the unread private-message count, and the page's
/// actions. The member's profile is MemberSession's: the page's reload is the shell's reload, so the
/// hub below follows every reload of the page at once, on one fetch.
class ProfileScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    /// The badge over the mail button: "" for none, the count up to 99, "99+" beyond.
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY changed)
    /// The name line: the member's name, "Membre" when it is empty.
    Q_PROPERTY(QString nameLine READ nameLine NOTIFY profileChanged)
    /// The handle line: "@" and the handle, "Compte Zentrovia" when there is none.
    Q_PROPERTY(QString handleLine READ handleLine NOTIFY profileChanged)
    /// The details card's subtitles; "-" for an empty value.
    Q_PROPERTY(QString handleDetail READ handleDetail NOTIFY profileChanged)
    Q_PROPERTY(QString emailDetail READ emailDetail NOTIFY profileChanged)
    Q_PROPERTY(QString memberIdDetail READ memberIdDetail NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY profileChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY profileChanged)
    /// The counts as the site wrote them, "0" when missing.
    Q_PROPERTY(QString followers READ followers NOTIFY profileChanged)
    Q_PROPERTY(QString following READ following NOTIFY profileChanged)
    Q_PROPERTY(QString friends READ friends NOTIFY profileChanged)
    /// A sign-out is under way.
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
public:
    enum class Status { Loading, Profile, SignIn };
    Q_ENUM(Status)

    explicit ProfileScreenState(QObject *parent = nullptr);

    Status status() const { return m_status; }
    int unreadCount() const { return m_unreadCount; }
    QString unreadBadge() const { return unreadBadgeText(m_unreadCount); }
    QString nameLine() const;
    QString handleLine() const;
    QString handleDetail() const;
    QString emailDetail() const;
    QString memberIdDetail() const;
    QString avatarUrl() const;
    QString bannerUrl() const;
    QString initials() const;
    QString followers() const;
    QString following() const;
    QString friends() const;
    bool signingOut() const { return m_signingOut; }

    /// The unread badge's text for a count.
    static QString unreadBadgeText(qint64 count);
    /// The page's derived values of a profile.
    static QString nameOf(const MemberProfileRecord &profile);
    static QString initialsOf(const MemberProfileRecord &profile);

    /// Reloads the member (the spinner meanwhile), then sums the threads' unread counts. Only the
    /// newest reload shows its outcome.
    Q_INVOKABLE void reloadUser();
    QCoro::Task<> reload();
    /// The sign-in page's success: the session already holds the new member; the page shows it and
    /// counts its unread messages.
    Q_INVOKABLE void onLoginSuccess();
    /// Signs out (the site's logout, the cookies forgotten), then reloads: the sign-in page follows,
    /// and the hub shows the member signed out.
    Q_INVOKABLE void signOut();
    QCoro::Task<> runSignOut();
    /// Opens the edit-profile form; once it has closed, reloads the member.
    Q_INVOKABLE void openEditProfile();
    /// Opens the member's own public profile; once it has closed, reloads the member.
    Q_INVOKABLE void openPublicProfile();
    /// Opens the private messages as a page of their own; once it has closed, counts again.
    Q_INVOKABLE void openPrivateMessages();
    /// Sums the unread counts of the member's private threads (0 when they cannot be read).
    QCoro::Task<> loadUnread();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void profileChanged();

private:
    QCoro::Task<> openAndReload(QUrl page, bool countOnly);
    /// A sign-out, or another member, from anywhere: the page follows at once. A sign-in while the
    /// sign-in page is shown waits for that page's success, which comes after its notification.
    void followSession();
    void setStatus(Status status);
    /// The badge's count from the threads last listed, each as MemberFacts holds it.
    void updateUnreadCount();

    Status m_status = Status::Loading;
    int m_unreadCount = 0;
    QList<qint64> m_unreadThreads;  ///< the members of the threads last listed
    qint64 m_unkeyedUnread = 0;     ///< unread messages of threads without a member
    quint64 m_reloadGeneration = 0; ///< the newest reload; only it applies its outcome
    bool m_reloading = false;
    quint64 m_unreadGeneration = 0; ///< the newest count; an older one that ends later is dropped
    bool m_signingOut = false;
};
