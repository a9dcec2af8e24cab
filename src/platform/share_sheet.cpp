/*
 * Keeps the process-wide share action as an unowned pointer, null until one is installed.
 */
#include "platform/share_sheet.h"

namespace {
ShareSheet *g_sheet = nullptr;
} // namespace

ShareSheet *ShareSheet::instance() {
    return g_sheet;
}

void ShareSheet::setInstance(ShareSheet *sheet) {
    g_sheet = sheet;
}
