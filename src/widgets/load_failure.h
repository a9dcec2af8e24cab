#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <exception>
#include <functional>

/// Why a list's load failed, as its view shows it: the failure's French text and whether the site
/// lets only its members read the list (REST closed to guests). Then SignInAction offers the
/// sign-in, through the account page, and the owner's load runs again as soon as a member has
/// signed in. One per list (or section) of a state, which sets it with each failure and clears it
/// with each success.
class LoadFailure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a list's state")
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    /// The failure as the member reads it; "" while nothing failed.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    /// Signing in would let the member read the list.
    Q_PROPERTY(bool signInRequired READ signInRequired NOTIFY changed)
public:
    /// `retry` loads the list again; it runs when a member signs in while the failure asks for it.
    explicit LoadFailure(std::function<void()> retry, QObject *parent = nullptr);

    bool failed() const { return m_failed; }
    QString text() const { return m_text; }
    bool signInRequired() const { return m_signInRequired; }

    void set(const std::exception &error);
    void set(const std::exception_ptr &error);
    void clear();
    /// The sign-in action: the account page above the list (its sign-in form while signed out).
    Q_INVOKABLE void signIn();

signals:
    void changed();

private:
    void apply(bool failed, const QString &text, bool signInRequired);
    void onMemberChanged();

    std::function<void()> m_retry;
    bool m_failed = false;
    QString m_text;
    bool m_signInRequired = false;
};
