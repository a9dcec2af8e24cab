#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>

/// Work that must not run on the window's thread: parsing long markup, for one.
namespace BackgroundWork {

/// Markup up to this many UTF-16 units is read where it is given: a millisecond or two, and a view
/// that shows it (a message, a comment) has its text in the same frame.
constexpr qsizetype kInlineMarkup = 16 * 1024;

/// Runs `work` on the application's thread pool (where pictures are decoded too). The future gives
/// its result, or throws what it threw; `co_await` it from a coroutine of the window's thread, which
/// goes on there.
template <typename Work> QFuture<std::invoke_result_t<Work>> run(Work work) {
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace BackgroundWork
