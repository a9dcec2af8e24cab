#pragma once

#include "services/wp_api_service.h"

#include <QCoroTask>

/// The signed-in member's user id for the private-message pages: the profile's `id`, else `user_id`;
/// 0 when it cannot be learnt (the pages then ask again after their next successful load).
QCoro::Task<qint64> fetchOwnUserId(WpApiService api);
