#include "site_routes.h"

void registerUpdateRoutes(StandInSite &site) { (void)site; }
