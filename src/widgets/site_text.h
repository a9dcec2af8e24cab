#pragma once

#include <QObject>
#include <QQmlEngine>

/// The text and address rules that views apply to site and member values.
class SiteText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SiteText(QObject *parent = nullptr);

    /// The address an image may load from: the trimmed text when it is an absolute http or https
    /// URL, else an empty text (a `data:`, `file:`, `qrc:` or relative address shows no image).
    Q_INVOKABLE static QString imageAddress(const QString &address);
    /// A name's initial: its first whole character, upper-cased; empty for a blank name.
    Q_INVOKABLE static QString initialOf(const QString &name);
    /// A member's initials on the profile pages (ContentRules::memberInitials).
    Q_INVOKABLE static QString memberInitials(const QString &name);
    /// Initials as the profile banner draws them (ContentRules::shortInitials).
    Q_INVOKABLE static QString shortInitials(const QString &initials);
    /// A site media address trimmed and moved from the local-development origin to the configured one.
    Q_INVOKABLE static QString mediaUrl(const QString &address);
    /// An editorial score as the score circles show it: clamped to 0..10, one decimal ("8.3").
    Q_INVOKABLE static QString scoreText(qreal score);
};
