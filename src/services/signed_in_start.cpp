#include "services/signed_in_start.h"

#include "services/member_session.h"
#include "services/messenger_local_cache.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/shared_operation.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

/// A request's outcome: its value or its failure, given to the first who takes it.
template <typename T> struct Answer {
    std::optional<T> value;
    std::exception_ptr failure;

    /// The value, or the failure thrown; nothing when there is no answer.
    static std::optional<T> take(std::optional<Answer> &slot) {
        const std::optional<Answer> answer = std::exchange(slot, std::nullopt);
        if (!answer)
            return std::nullopt;
        if (answer->failure)
            std::rethrow_exception(answer->failure);
        return answer->value;
    }
};

struct Start {
    qint64 memberId = 0;
    std::shared_ptr<SharedOperation> read;
    std::optional<QList<MessengerServer>> servers;
    // What the site answered (nothing: not asked, or taken).
    std::shared_ptr<SharedOperation> siteRead;
    std::optional<Answer<QList<MessengerServer>>> siteServers;
    std::optional<Answer<std::optional<QString>>> sitePresence;
    bool heartbeat = false;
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

template <typename T> QCoro::Task<Answer<T>> outcome(QCoro::Task<T> request) {
    Answer<T> answer;
    try {
        answer.value = co_await std::move(request);
    } catch (...) {
        // The site's answer all the same: asked again, it would say the same.
        answer.failure = std::current_exception();
    }
    co_return answer;
}

bool reachedNoSite(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.kind() == AppError::Kind::Transport;
    } catch (...) {
        return true;
    }
}

QCoro::Task<> askSite(std::shared_ptr<Start> start) {
    try {
        co_await SiteTransport::ensureCookiesLoaded();
    } catch (...) {
    }
    if (WpApiService::hasWpSession()) {
        const WpApiService api;
        // All three leave together, beside the session's reload.
        QCoro::Task<Answer<QList<MessengerServer>>> servers = outcome(api.fetchMessengerServers());
        QCoro::Task<Answer<std::optional<QString>>> presence = outcome(api.fetchMyPresence());
        QCoro::Task<Answer<std::optional<QString>>> beat = outcome(api.setMyPresence());
        start->siteServers = co_await std::move(servers);
        start->sitePresence = co_await std::move(presence);
        // A beat the site answered, even with a refusal, is not sent again at once: it would get
        // the same answer. One that never reached the site is.
        const Answer<std::optional<QString>> beaten = co_await std::move(beat);
        start->heartbeat = !beaten.failure || !reachedNoSite(beaten.failure);
    }
    start->siteRead->finish();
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
        start->siteRead = SharedOperation::create();
        askSite(start);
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

QCoro::Task<std::optional<QList<MessengerServer>>> takeSiteServers() {
    const std::shared_ptr<Start> start = current();
    if (!start || !start->siteRead)
        co_return std::nullopt;
    co_await start->siteRead->wait();
    co_return Answer<QList<MessengerServer>>::take(start->siteServers);
}

QCoro::Task<std::optional<std::optional<QString>>> takeSitePresence() {
    const std::shared_ptr<Start> start = current();
    if (!start || !start->siteRead)
        co_return std::nullopt;
    co_await start->siteRead->wait();
    co_return Answer<std::optional<QString>>::take(start->sitePresence);
}

QCoro::Task<bool> takeHeartbeat() {
    const std::shared_ptr<Start> start = current();
    if (!start || !start->siteRead)
        co_return false;
    co_await start->siteRead->wait();
    co_return std::exchange(start->heartbeat, false);
}

void resetForTesting() {
    current().reset();
}

} // namespace SignedInStart
