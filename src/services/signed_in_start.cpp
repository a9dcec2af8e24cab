#include "services/signed_in_start.h"

#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "utils/shared_operation.h"

#include <memory>

namespace {

struct Start {
    qint64 memberId = 0;
    std::shared_ptr<SharedOperation> read;
    std::optional<QList<MessengerServer>> servers;
};

std::shared_ptr<Start> &current() {
    static std::shared_ptr<Start> start;
    return start;
}

QCoro::Task<> readServers(std::shared_ptr<Start> start) {
    try {
        MessengerLocalCache &cache = MessengerLocalCache::instance();
        co_await cache.setSignedInMember(start->memberId);
        start->servers = co_await cache.getServers();
    } catch (...) {
        // An unreadable cache is no cached start: the hub loads as it would without one.
        start->servers.reset();
    }
    start->read->finish();
}

} // namespace

namespace SignedInStart {

void begin() {
    auto start = std::make_shared<Start>();
    start->memberId = MemberSession::rememberedUserId();
    current() = start;
    if (start->memberId > 0) {
        start->read = SharedOperation::create();
        readServers(start);
    }
    // The keychain and the profile request start now rather than once the view has been made.
    MemberSession::instance().refresh();
}

qint64 memberId() {
    const std::shared_ptr<Start> start = current();
    return start ? start->memberId : 0;
}

QCoro::Task<std::optional<QList<MessengerServer>>> takeServers() {
    const std::shared_ptr<Start> start = current();
    if (!start || !start->read)
        co_return std::nullopt;
    co_await start->read->wait();
    co_return std::exchange(start->servers, std::nullopt);
}

void resetForTesting() {
    current().reset();
}

} // namespace SignedInStart
