#include "platform/qt/toolkit_language.h"
#include "support/glib_criticals.h"
#include "ui_plugins.h"
#include "ui_support/qml_warnings.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    watchGlibCriticals(true);
    QmlWarnings::failRunningTests();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // As the program runs: French locale and Qt's French texts.
    ToolkitLanguage::useFrench(app);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // One logged between tests fails no test of its own: it fails the program.
    return status == 0 && glibCriticalCount() == 0 ? 0 : 1;
}
