#include "messenger/own_user_id.h"

QCoro::Task<qint64> fetchOwnUserId(WpApiService api) {
    try {
        const MemberProfileRecord profile = co_await api.fetchMemberProfile();
        co_return profile.userId();
    } catch (...) {
        co_return 0;
    }
}
