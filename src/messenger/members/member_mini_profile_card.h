#pragma once

#include "models/public_profile_record.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

/// Shows a member's mini-profile card over `context` (the calling view; the card closes when it goes
/// away) and completes when the card has closed. The card opens with what the caller knows and
/// refines itself once from the site's public profile; its "Message" button opens a private
/// conversation page, its profile button the member's public profile page. A user id below 1 shows
/// nothing. `username` (the login) and `role` (the member's role in the current server) may be empty.
QCoro::Task<> showMemberMiniProfile(QObject *context, qint64 userId, QString displayName, QString avatarUrl,
                                    QString status, QString username, QString role);

/// The mini-profile card's state for the life of its dialog: first what the caller gave, then what the
/// site's public profile adds (once).
class MemberMiniProfileCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 userId READ userId NOTIFY changed)
    /// The trimmed name, "Membre" when empty.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    /// The trimmed login; "" when unknown.
    Q_PROPERTY(QString login READ login NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY changed)
    /// The normalised presence state: MemberFacts' when it knows the member, else the caller's.
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString role READ role NOTIFY changed)
    /// "Propriétaire" for the owner, "Admin" for an admin, "" otherwise.
    Q_PROPERTY(QString roleBadge READ roleBadge NOTIFY changed)
    Q_PROPERTY(QString about READ about NOTIFY changed)
    /// The card is the signed-in member's own (as the site says, for the id asked).
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY changed)
public:
    explicit MemberMiniProfileCard(QObject *parent = nullptr);

    qint64 userId() const { return m_userId; }
    QString name() const { return m_name; }
    QString login() const { return m_login; }
    QString initial() const;
    QString avatarUrl() const { return m_avatarUrl; }
    QString bannerUrl() const { return m_bannerUrl; }
    QString status() const;
    QString statusLabel() const;
    QString statusColor() const;
    QString role() const { return m_role; }
    QString roleBadge() const;
    QString about() const { return m_about; }
    bool isSelf() const { return m_self; }

    /// The card's first state, then its one refinement (not awaited).
    Q_INVOKABLE void open(qint64 userId, const QString &displayName, const QString &avatarUrl,
                          const QString &status, const QString &username, const QString &role);
    /// The card's first state from what the caller knows.
    void setUp(qint64 userId, const QString &displayName, const QString &avatarUrl, const QString &status,
               const QString &username, const QString &role);
    /// Fetches the public profile once and merges it; a failure leaves the card as it is.
    QCoro::Task<> refine();
    /// Merges a public-profile reply for the id asked (another member's profile changes nothing).
    void apply(const PublicProfileRecord &reply);
    /// What a button hands back as the dialog closes: {action, userId, name, avatarUrl, login}.
    Q_INVOKABLE QVariantMap answer(const QString &action) const;

signals:
    void changed();

private:
    qint64 m_userId = 0;
    QString m_name = QStringLiteral("Membre");
    QString m_login;
    QString m_avatarUrl;
    QString m_bannerUrl;
    QString m_status = QStringLiteral("offline");
    QString m_role;
    QString m_about;
    bool m_self = false;
    bool m_refinementStarted = false;
};
