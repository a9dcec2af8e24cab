/*
 * Holds the installed reader through a QPointer, which turns null by itself when the reader is
 * destroyed; platformPrefersDark() then answers false, as if none were installed.
 */
#include "platform/colour_scheme.h"

#include <QPointer>

namespace {
QPointer<PlatformColourScheme> &installed() {
    static QPointer<PlatformColourScheme> scheme;
    return scheme;
}
} // namespace

PlatformColourScheme *PlatformColourScheme::instance() {
    return installed().data();
}

void PlatformColourScheme::setInstance(PlatformColourScheme *scheme) {
    installed() = scheme;
}

bool PlatformColourScheme::platformPrefersDark() {
    const PlatformColourScheme *scheme = instance();
    return scheme && scheme->prefersDark();
}
