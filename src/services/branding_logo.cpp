/*
 * Runs one background fetch of the logo address until a reset, then announces the outcome by
 * signal; a failed fetch ends as an empty address.
 */
#include "services/branding_logo.h"

#include "services/wp_api_service.h"

#include <QCoroTask>

BrandingLogo &BrandingLogo::instance() {
    static BrandingLogo *logo = new BrandingLogo;
    return *logo;
}

void BrandingLogo::ensureRequested() {
    if (m_requested)
        return;
    // Set before the fetch, so calls arriving while it is pending start no second one.
    m_requested = true;
    fetch();
}

void BrandingLogo::fetch() {
    // The one instance is never destroyed, so the task may refer to it after each await.
    [](BrandingLogo *self) -> QCoro::Task<> {
        QString url;
        try {
            url = co_await WpApiService().fetchBrandingLogoUrl();
        } catch (...) {
            url.clear();
        }
        // Both fields are written before the signal, so slots read a matching pair.
        self->m_url = url;
        self->m_settled = true;
        emit self->changed();
    }(this);
}

void BrandingLogo::resetForTesting() {
    BrandingLogo &logo = instance();
    logo.m_requested = false;
    logo.m_settled = false;
    logo.m_url.clear();
    emit logo.changed();
}
