#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The state of the member's own profile page: what it shows (the spinner while it reloads the
/// member, the profile of MemberSession, or the sign-in page in its place while no member is signed
/// in) and the unread private-message count.
class ProfileScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
public:
    enum class Status { Loading, Profile, SignIn };
    Q_ENUM(Status)

    explicit ProfileScreenState(QObject *parent = nullptr);

    Status status() const { return m_status; }
    int unreadCount() const { return m_unreadCount; }

    /// Reloads the member, then sums the threads' unread counts.
    Q_INVOKABLE void reloadUser();
    /// The sign-in page's success: the session already holds the new member; the page shows it and
    /// counts its unread messages.
    Q_INVOKABLE void onLoginSuccess();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QCoro::Task<> reload();
    QCoro::Task<> loadUnread();
    /// A sign-out, or another member, from anywhere: the page follows at once. A sign-in while the
    /// sign-in page is shown waits for that page's success, which comes after its notification.
    void followSession();
    void setStatus(Status status);

    Status m_status = Status::Loading;
    int m_unreadCount = 0;
    int m_reloads = 0;
};
