#include "site_routes.h"

void registerAuthRoutes(StandInSite &site) { (void)site; }
