#include "site_routes.h"

void registerCommunityRoutes(StandInSite &site) { (void)site; }
