#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

/// Writes a test's own QML host into `dir` and gives the URL a QmlView loads; "" when it cannot be
/// written.
inline QString writeQmlHost(const QTemporaryDir &dir, const QByteArray &source) {
    const QString path = dir.filePath(QStringLiteral("Host.qml"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
        return {};
    return QUrl::fromLocalFile(path).toString();
}
