#include "site_routes.h"

void registerContentRoutes(StandInSite &site) { (void)site; }
