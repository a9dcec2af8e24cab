#include "site_routes.h"

#include "site_accounts.h"
#include "site_media.h"

void registerAllRoutes(StandInSite &site) {
    seedDemoAccounts(site.store<SiteAccounts>());
    // First, so that the routes of real uploads and of the logo come before it.
    registerMediaRoutes(site);
    registerAuthRoutes(site);
    registerMemberRoutes(site);
    registerMessengerRoutes(site);
    registerMessageRoutes(site);
    registerVoiceRoutes(site);
    registerCommunityRoutes(site);
    registerContentRoutes(site);
    registerUpdateRoutes(site);
}
