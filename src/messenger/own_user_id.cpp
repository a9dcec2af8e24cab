#include "messenger/own_user_id.h"

#include "services/member_session.h"

QCoro::Task<qint64> fetchOwnUserId(WpApiService api) {
    if (const qint64 known = MemberSession::instance().userId(); known > 0)
        co_return known;
    try {
        const MemberProfileRecord profile = co_await api.fetchMemberProfile();
        co_return profile.userId();
    } catch (...) {
        co_return 0;
    }
}

bool sessionMemberDiffers(qint64 &ownUserId) {
    const qint64 member = MemberSession::instance().userId();
    if (ownUserId == 0) {
        // The page's own lookup has not answered yet: it was made for this member.
        ownUserId = member;
        return false;
    }
    return member != ownUserId;
}
