#include "site_routes.h"

void registerVoiceRoutes(StandInSite &site) { (void)site; }
