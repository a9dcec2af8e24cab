#include "support/glib_criticals.h"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::atomic<int> criticals{0};
std::atomic<bool> failTests{false};

/// GStreamer 1.22's RTCP thread walks a session's sources with g_hash_table_foreach while the
/// table can change under it (a source comes or goes as packets arrive, seen when connections are
/// made and dropped fast); GLib then ends that walk early with this line. That round's reports are
/// cut short and the next round is whole. The project cannot reach that table, so this one line,
/// and only from that library, is not counted.
bool isRtcpWalkRace(const std::string &message, void *const *frames, int depth) {
    if (message != "g_hash_table_foreach: assertion 'version == hash_table->version' failed")
        return false;
    char **names = backtrace_symbols(frames, depth);
    bool fromRtpManager = false;
    for (int i = 0; names && i < depth && !fromRtpManager; ++i)
        fromRtpManager = std::string(names[i]).find("libgstrtpmanager.so") != std::string::npos;
    free(names);
    return fromRtpManager;
}

std::string fieldText(const GLogField &field) {
    const char *value = static_cast<const char *>(field.value);
    return field.length < 0 ? std::string(value ? value : "") : std::string(value, size_t(field.length));
}

GLogWriterOutput writer(GLogLevelFlags level, const GLogField *fields, gsize count, gpointer) {
    if (!(level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)))
        return g_log_writer_default(level, fields, count, nullptr);
    std::string domain;
    std::string message;
    for (gsize i = 0; i < count; ++i) {
        const std::string key = fields[i].key;
        if (key == "MESSAGE")
            message = fieldText(fields[i]);
        else if (key == "GLIB_DOMAIN")
            domain = fieldText(fields[i]);
    }
    g_log_writer_default(level, fields, count, nullptr);
    void *frames[48];
    const int depth = backtrace(frames, 48);
    if (isRtcpWalkRace(message, frames, depth)) {
        fprintf(stderr, "(GStreamer's RTCP thread raced its own streaming thread; not counted)\n");
        return G_LOG_WRITER_HANDLED;
    }
    // Where it came from, for a fault that shows once in many runs: the frames name each library's
    // exported functions and offsets (for gdb or objdump on that library).
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    ++criticals;
    if (failTests)
        ADD_FAILURE() << (domain.empty() ? "GLib" : domain) << "-CRITICAL: " << message;
    return G_LOG_WRITER_HANDLED;
}

} // namespace

void watchGlibCriticals(bool failRunningTest) {
    failTests = failRunningTest;
    g_log_set_writer_func(&writer, nullptr, nullptr);
}

int glibCriticalCount() {
    return criticals;
}
