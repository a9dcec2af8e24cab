#include "site_routes.h"

void registerMessageRoutes(StandInSite &site) { (void)site; }
