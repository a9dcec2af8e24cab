#include "site_routes.h"

void registerMemberRoutes(StandInSite &site) { (void)site; }
