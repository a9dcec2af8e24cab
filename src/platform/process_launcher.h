#pragma once

#include <QString>

/// Starts programs as processes of their own that outlive the application.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    /// Starts the program without arguments in the given working directory; false when it could not
    /// be started.
    virtual bool startDetached(const QString &program, const QString &workingDirectory) = 0;

    /// The process-wide launcher: the system's unless a test installed another one.
    static ProcessLauncher &instance();
    /// Test hook: installs a launcher (not owned) in place of the system's; nullptr restores it.
    static void setInstanceForTesting(ProcessLauncher *launcher);
};

/// Starts processes through QProcess.
class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &program, const QString &workingDirectory) override;
};
