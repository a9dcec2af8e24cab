/*
 * Hands out the launcher in force, an installed override before the system one, and starts
 * programs through QProcess.
 */
#include "platform/process_launcher.h"

#include <QProcess>

namespace {
ProcessLauncher *g_override = nullptr;
} // namespace

ProcessLauncher &ProcessLauncher::instance() {
    if (g_override)
        return *g_override;
    static SystemProcessLauncher system;
    return system;
}

void ProcessLauncher::setInstanceForTesting(ProcessLauncher *launcher) {
    g_override = launcher;
}

bool SystemProcessLauncher::startDetached(const QString &program, const QString &workingDirectory) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(workingDirectory);
    // The member overload is the one that uses the program and directory set above; destroying the
    // QProcess afterwards leaves the detached program running.
    return process.startDetached();
}
