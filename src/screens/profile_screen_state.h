#pragma once

#include "services/wp_api_service.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The state of the member's own profile page: the member's profile once fetched, the unread
/// private-message count, and the sign-in page in its place while no profile can be fetched.
class ProfileScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    /// The page's `onProfileChanged`: a function without arguments (the shell's profile reload).
    Q_PROPERTY(QJSValue profileChangedHandler READ profileChangedHandler WRITE setProfileChangedHandler NOTIFY
                   profileChangedHandlerChanged)
public:
    enum class Status { Loading, Profile, SignIn };
    Q_ENUM(Status)

    explicit ProfileScreenState(QObject *parent = nullptr);

    Status status() const { return m_status; }
    QString displayName() const { return m_displayName; }
    QString handle() const { return m_handle; }
    QString avatarUrl() const { return m_avatarUrl; }
    QString email() const { return m_email; }
    int unreadCount() const { return m_unreadCount; }
    QJSValue profileChangedHandler() const { return m_profileChangedHandler; }
    void setProfileChangedHandler(const QJSValue &handler) {
        m_profileChangedHandler = handler;
        emit profileChangedHandlerChanged();
    }

    /// Reloads the member: the profile, then the sum of the threads' unread counts.
    Q_INVOKABLE void reloadUser();
    /// The sign-in page's success: starts the reload and runs the shell's profile reload.
    Q_INVOKABLE void onLoginSuccess();

    void classBegin() override {}
    void componentComplete() override { reloadUser(); }

signals:
    void changed();
    void profileChangedHandlerChanged();

private:
    QCoro::Task<> reload();
    void notifyProfileChanged();

    WpApiService m_api;
    QJSValue m_profileChangedHandler;
    Status m_status = Status::Loading;
    QString m_displayName;
    QString m_handle;
    QString m_avatarUrl;
    QString m_email;
    int m_unreadCount = 0;
};
