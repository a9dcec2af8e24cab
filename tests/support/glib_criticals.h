#pragma once

// GLib and GStreamer report a broken contract (a reference dropped twice, a null where an object
// must be) as a CRITICAL log line and carry on: printed in the middle of a passing test it goes
// unseen. The test programs make each one a failure of the test that printed it.

/// From now on every CRITICAL or ERROR that GLib logs in this process is counted; with
/// `failRunningTest`, it also fails the running test (gtest's assertions are thread-safe, and the
/// line may come from a GStreamer thread).
void watchGlibCriticals(bool failRunningTest);
/// How many have been logged since the watch began.
int glibCriticalCount();

/// The exit status of a helper program that logged one (the tests that start it check for it).
inline constexpr int kGlibCriticalExitCode = 70;
