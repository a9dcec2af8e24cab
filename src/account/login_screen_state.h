#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

/// The sign-in page's state: the form's values and errors, the two busy flags, the site's OAuth
/// providers, and the password and OAuth sign-ins through MemberSession. A sign-in that ends after the
/// page has gone away shows nothing (the session still takes its member).
class LoginScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(bool remember READ remember WRITE setRemember NOTIFY formChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY formChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY formChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(bool oauthLoading READ oauthLoading NOTIFY busyChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY busyChanged)
    Q_PROPERTY(bool microsoftEnabled READ microsoftEnabled NOTIFY providersChanged)
    Q_PROPERTY(bool googleEnabled READ googleEnabled NOTIFY providersChanged)
public:
    explicit LoginScreenState(QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    bool remember() const { return m_remember; }
    void setRemember(bool value);
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }
    bool loading() const { return m_loading; }
    bool oauthLoading() const { return m_oauthLoading; }
    /// "Se connecter" and Enter in the password field: no sign-in of either kind running.
    bool canSubmit() const { return !m_loading && !m_oauthLoading; }
    bool microsoftEnabled() const { return canSubmit() && providerEnabled(QStringLiteral("microsoft")); }
    bool googleEnabled() const { return canSubmit() && providerEnabled(QStringLiteral("google")); }

    /// Whether the site lets a provider be used: the first entry whose `id` (as text) matches decides
    /// through `enabled` being exactly true; a provider the site does not list is enabled.
    Q_INVOKABLE bool providerEnabled(const QString &provider) const;
    /// The password sign-in (also Enter in the password field).
    Q_INVOKABLE void submit();
    /// The OAuth sign-in through the system browser.
    Q_INVOKABLE void oauthLogin(const QString &provider);

    void classBegin() override {}
    void componentComplete() override { loadOauthProviders(); }

signals:
    void formChanged();
    void busyChanged();
    void providersChanged();
    /// The page's onLoginSuccess: emitted after the success notification.
    void loginSucceeded();

private:
    void loadOauthProviders();
    QCoro::Task<> loadProviders();
    QCoro::Task<> runSubmit();
    /// The sign-in's notice: it says when a sign-in the member asked to keep lasts this run only.
    static QString signedInText(bool remember);
    QCoro::Task<> runOauthLogin(QString provider);
    bool validate();
    void setBusy(bool &flag, bool value);

    QString m_username;
    QString m_password;
    QString m_usernameError;
    QString m_passwordError;
    bool m_remember = true;
    bool m_loading = false;
    bool m_oauthLoading = false;
    QList<QJsonObject> m_providers;
};
