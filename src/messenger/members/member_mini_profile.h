#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// Opens a member's mini-profile card (from a message's avatar or name, the members panel, a private
/// conversation's header) over the view `context`; `requested` tells who was asked for.
class MemberMiniProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static MemberMiniProfile &instance();
    static MemberMiniProfile *create(QQmlEngine *, QJSEngine *);

    /// The card of a member, over the view `context`.
    Q_INVOKABLE void show(QObject *context, qint64 userId, const QString &displayName,
                          const QString &avatarUrl, const QString &status, const QString &username);

signals:
    /// A card was asked for (tests follow it).
    void requested(qint64 userId, const QString &displayName, const QString &username);

private:
    MemberMiniProfile() = default;
};
