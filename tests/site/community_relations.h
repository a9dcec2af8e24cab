#pragma once

#include "stand_in_site.h"

#include <QJsonArray>

/// What the community routes know of two members, as the public profile shows it: the viewer's
/// follow and friend links with the member, and the member's counts changed by the follow and friend
/// routes since the demo was seeded.
struct CommunityRelation {
    bool following = false; ///< the viewer follows the member
    bool friends = false;
    bool requested = false; ///< the viewer asked the member for friendship
    bool canAccept = false; ///< the member asked the viewer
    int followersChange = 0;
    int followingChange = 0;
    int friendsChange = 0;
};

CommunityRelation communityRelation(StandInSite &site, int viewer, int member);
/// The member's community notifications that are still unread: what his profile counts.
int communityUnreadNotifications(StandInSite &site, int member);
/// The member's own posts of the feed, newest first.
QJsonArray communityPostsBy(StandInSite &site, int member);
/// Forgets every follow, friendship and friend request (tests that start from strangers).
void clearCommunityRelations(StandInSite &site);
