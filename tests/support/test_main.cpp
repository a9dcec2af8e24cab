#include "support/glib_criticals.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QStandardPaths::setTestModeEnabled(true);
    watchGlibCriticals(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // One logged between tests fails no test of its own: it fails the program.
    return status == 0 && glibCriticalCount() == 0 ? 0 : 1;
}
