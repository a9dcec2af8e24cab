// The microphone without a sound server: the capture fails with its French text, and nothing of it
// keeps running. This program points PulseAudio at a socket nobody listens on, before anything of
// GStreamer starts.

#include "support/test_support.h"
#include "utils/app_error.h"
#include "voice/rtc/gst_rtc_stack.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

/// The capture's failure text, or a test failure when it starts.
QString captureFailure(RtcStack &stack) {
    try {
        runSync(stack.captureMicrophone());
    } catch (const AppError &error) {
        return error.message();
    }
    ADD_FAILURE() << "the capture started without a sound server";
    return {};
}

TEST(GstRtcNoSoundServerTest, CaptureFailsInFrenchAndLeavesNothingRunning) {
    qputenv("PULSE_SERVER",
            QByteArray("unix:") + QDir::temp().filePath(QStringLiteral("zvr-no-pulse")).toUtf8());
    GstRtcStack stack;

    // A first failure loads GStreamer and its plugins; the second one must leave no more threads
    // behind than there were before it.
    const QString first = captureFailure(stack);
    // The sound server's own words ("Failed to connect: Connection refused") stay in the log.
    EXPECT_EQ(first, QStringLiteral("Micro indisponible : impossible d’ouvrir le micro."));
    EXPECT_EQ(GstRtcStack::pipelinesForTesting(), 0);
    spinFor(200);
    const int before = threadCount();

    EXPECT_EQ(captureFailure(stack), first);
    EXPECT_EQ(GstRtcStack::pipelinesForTesting(), 0);
    spinFor(200);
    EXPECT_LE(threadCount(), before);
}

} // namespace
