#pragma once

/// Ends the running application.
class ApplicationExit {
public:
    virtual ~ApplicationExit() = default;

    /// Leaves the application's event loop with the given exit code.
    virtual void exit(int code) = 0;

    /// The process-wide exit: the application's own unless a test installed another one.
    static ApplicationExit &instance();
    /// Test hook: installs an exit (not owned) in place of the application's; nullptr restores it.
    static void setInstanceForTesting(ApplicationExit *exit);
};

/// Ends the application through its QCoreApplication.
class SystemApplicationExit final : public ApplicationExit {
public:
    void exit(int code) override;
};
