#include "site_routes.h"

#include "site_accounts.h"

void registerAllRoutes(StandInSite &site) {
    seedDemoAccounts(site.store<SiteAccounts>());
    registerAuthRoutes(site);
    registerMemberRoutes(site);
    registerMessengerRoutes(site);
    registerMessageRoutes(site);
    registerVoiceRoutes(site);
    registerCommunityRoutes(site);
    registerContentRoutes(site);
    registerUpdateRoutes(site);
}
