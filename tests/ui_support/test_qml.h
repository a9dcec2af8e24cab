#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

/// The URL of a test harness view of tests/ui_support/qml/ (views that exist only for tests and
/// screenshots), for QmlView.
inline QString testQmlUrl(const char *fileName) {
    const QDir here = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
    return QUrl::fromLocalFile(here.filePath(QStringLiteral("qml/") + QLatin1String(fileName))).toString();
}
