#pragma once

#include "stand_in_site.h"

// Each module registers its routes of the stand-in site with their in-memory state.
void registerAuthRoutes(StandInSite &site);
void registerMemberRoutes(StandInSite &site);
void registerMessengerRoutes(StandInSite &site);
void registerMessageRoutes(StandInSite &site);
void registerVoiceRoutes(StandInSite &site);
void registerCommunityRoutes(StandInSite &site);
void registerContentRoutes(StandInSite &site);
void registerUpdateRoutes(StandInSite &site);

/// Every route of the stand-in site, seeded with its French demo content.
void registerAllRoutes(StandInSite &site);
