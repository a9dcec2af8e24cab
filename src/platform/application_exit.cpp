/*
 * Hands out the exit object in force: an installed override wins, otherwise a system one, built on
 * first use, that calls QCoreApplication::exit.
 */
#include "platform/application_exit.h"

#include <QCoreApplication>

namespace {
ApplicationExit *g_override = nullptr;
} // namespace

ApplicationExit &ApplicationExit::instance() {
    if (g_override)
        return *g_override;
    static SystemApplicationExit system;
    return system;
}

void ApplicationExit::setInstanceForTesting(ApplicationExit *exit) {
    g_override = exit;
}

void SystemApplicationExit::exit(int code) {
    QCoreApplication::exit(code);
}
