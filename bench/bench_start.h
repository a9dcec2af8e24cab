#pragma once

// How every bench that shows the client's views begins, so that their figures are taken under the
// same conditions: the process prepared before and after the application object, and the stand-in
// site with every route over a keyring in memory.

#include "bench_summary.h"
#include "services/wp_api_service_testing.h"
#include "site_routes.h"
#include "support/test_support.h"

#include <QQuickStyle>
#include <QStandardPaths>
#include <cstdio>

namespace BenchStart {

/// Before the application object: each figure is out as soon as it is measured, also when a later
/// part hangs or crashes (the buffering is set before anything is written, as the C library asks);
/// the build is noted; the client's folders are the test ones; frames are drawn on the window's
/// thread, the loop the figures are taken with, unless the environment names another.
inline void beforeApplication() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BenchSummary::noteBuild();
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
}

/// Once the application exists: the client's style.
inline void afterApplication() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

/// The stand-in site with every route, the client's keyring in memory; `listen` points the client
/// at the site.
struct Site {
    Site() {
        SecureStore::setInstanceForTesting(&store);
        registerAllRoutes(site);
    }
    bool listen() {
        if (!site.listen())
            return false;
        WpApiServiceTesting::setSettings(site.origin());
        return true;
    }

    MemorySecureStore store;
    StandInSite site;
};

} // namespace BenchStart
