#pragma once

#include "services/wp_api_service.h"

#include <QCoroTask>

/// The signed-in member's user id for the private-message pages: the member session's when it knows
/// the member, else the profile's `id`, else `user_id`; 0 when it cannot be learnt (the pages then
/// ask again after their next successful load).
QCoro::Task<qint64> fetchOwnUserId(WpApiService api);

/// What a private-message page does when the member session names another member: false when
/// nothing changes for the page (the session now names the member whose id the page knows, or the
/// page knew none yet, in which case `ownUserId` takes the session's), true when the page belonged
/// to another member (or the member signed out) and must start over.
bool sessionMemberDiffers(qint64 &ownUserId);
