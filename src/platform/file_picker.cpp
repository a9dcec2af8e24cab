/*
 * Stores the process-wide picker as a bare pointer; whoever installs it keeps ownership.
 */
#include "platform/file_picker.h"

namespace {
FilePicker *&installed() {
    static FilePicker *picker = nullptr;
    return picker;
}
} // namespace

FilePicker *FilePicker::instance() {
    return installed();
}

void FilePicker::setInstance(FilePicker *picker) {
    installed() = picker;
}
