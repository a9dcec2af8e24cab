#include "site_routes.h"

void registerMessengerRoutes(StandInSite &site) { (void)site; }
