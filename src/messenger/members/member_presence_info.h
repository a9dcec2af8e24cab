#pragma once

#include "models/member_presence.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

/// MemberPresence for views: the labels, colours and icons of the presence states and their status
/// dot. QML reads it as the `MemberPresence` singleton.
class MemberPresenceInfo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MemberPresence)
    QML_SINGLETON
    /// The states a member may choose for himself, in the order they are offered.
    Q_PROPERTY(QStringList choices READ choices CONSTANT)
    /// Where the messenger places a dot: {ringWidth, diameter}.
    Q_PROPERTY(QVariantMap memberBarDot READ memberBarDot CONSTANT)
    Q_PROPERTY(QVariantMap membersPanelDot READ membersPanelDot CONSTANT)
    Q_PROPERTY(QVariantMap miniProfileAvatarDot READ miniProfileAvatarDot CONSTANT)
    Q_PROPERTY(QVariantMap miniProfileStatusLineDot READ miniProfileStatusLineDot CONSTANT)
public:
    static MemberPresenceInfo *create(QQmlEngine *, QJSEngine *);

    QStringList choices() const { return MemberPresence::choices(); }
    QVariantMap memberBarDot() const { return sizeOf(MemberPresence::kMemberBarDot); }
    QVariantMap membersPanelDot() const { return sizeOf(MemberPresence::kMembersPanelDot); }
    QVariantMap miniProfileAvatarDot() const { return sizeOf(MemberPresence::kMiniProfileAvatarDot); }
    QVariantMap miniProfileStatusLineDot() const { return sizeOf(MemberPresence::kMiniProfileStatusLineDot); }

    Q_INVOKABLE QString normalize(const QString &status) const { return MemberPresence::normalize(status); }
    Q_INVOKABLE QString label(const QString &status) const { return MemberPresence::label(status); }
    Q_INVOKABLE QString color(const QString &status) const { return MemberPresence::color(status); }
    Q_INVOKABLE QString icon(const QString &status) const { return MemberPresence::icon(status); }
    /// A status colour (`color`) for a label written on `background`: that colour itself where it reads
    /// there, else its hue darkened (on a light surface) or lightened (on a dark one) until the text
    /// keeps the contrast every text of the application keeps. Dots and icons take `color` as it is.
    Q_INVOKABLE QColor textColor(const QColor &statusColour, const QColor &background) const;
    /// The dot's drawing: {status, fillColor, ringColor, ringWidth, diameter, mark ("none", "bar" or
    /// "disc"), markSize}.
    Q_INVOKABLE QVariantMap statusDot(const QString &status, const QString &ringColor, double ringWidth,
                                      double diameter) const;

private:
    MemberPresenceInfo() = default;
    static QVariantMap sizeOf(MemberPresence::DotSize size);
};
