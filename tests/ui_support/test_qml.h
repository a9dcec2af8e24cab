#pragma once

#include <QString>
#include <QUrl>

/// The URL of a test harness view of tests/ui_support/qml/ (views that exist only for tests and
/// screenshots), for QmlView.
inline QString testQmlUrl(const char *fileName) {
    return QUrl::fromLocalFile(QStringLiteral(ZVR_TESTS_DIR "/ui_support/qml/") + QLatin1String(fileName))
        .toString();
}
