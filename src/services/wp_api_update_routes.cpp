/*
 * Builds one request limited in redirects, time and size, and returns what send() gives back
 * without parsing it, even though JSON is expected.
 */
#include "services/wp_api_service.h"

#include "utils/transfer_limits.h"

QCoro::Task<HttpReply> WpApiService::fetchPublicFile(QUrl url, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = std::move(url);
    request.redirects = HttpRequest::Redirects::SameOrigin;
    request.deadline = std::chrono::steady_clock::now() + timeout;
    request.maxBodyBytes = TransferLimits::kMaxJsonReplyBytes; // the static manifest is JSON
    co_return co_await send(std::move(request));
}
