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
    /// An editorial score as the score circles show it: clamped to 0..10, one decimal ("8.3").
    Q_INVOKABLE static QString scoreText(qreal score);
};
