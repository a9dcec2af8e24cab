#include "support/glib_criticals.h"

#include <atomic>
#include <glib.h>
#include <gtest/gtest.h>
#include <string>

namespace {

std::atomic<int> criticals{0};
std::atomic<bool> failTests{false};

GLogWriterOutput writer(GLogLevelFlags level, const GLogField *fields, gsize count, gpointer) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        ++criticals;
        if (failTests) {
            std::string domain;
            std::string message;
            for (gsize i = 0; i < count; ++i) {
                const std::string key = fields[i].key;
                const char *value = static_cast<const char *>(fields[i].value);
                const std::string text = fields[i].length < 0 ? std::string(value ? value : "")
                                                              : std::string(value, size_t(fields[i].length));
                if (key == "MESSAGE")
                    message = text;
                else if (key == "GLIB_DOMAIN")
                    domain = text;
            }
            ADD_FAILURE() << (domain.empty() ? "GLib" : domain) << "-CRITICAL: " << message;
        }
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

} // namespace

void watchGlibCriticals(bool failRunningTest) {
    failTests = failRunningTest;
    g_log_set_writer_func(&writer, nullptr, nullptr);
}

int glibCriticalCount() {
    return criticals;
}
