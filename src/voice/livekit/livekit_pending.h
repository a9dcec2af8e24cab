#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

/// A step of the room that coroutines wait for: a server reply, the first connection. It ends once
/// (the first outcome wins) and resumes its waiters from the event loop, never inside the call that
/// ended it, so a waiter that goes on to destroy the room does not pull it from under that call.
/// Owners and the callbacks that end it hold it in a shared_ptr.
template <typename T> class LiveKitPending final : public std::enable_shared_from_this<LiveKitPending<T>> {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool done() const { return m_done; }

    void succeed(Value value = Value()) {
        if (m_done)
            return;
        m_value.emplace(std::move(value));
        finish();
    }
    void fail(std::exception_ptr error) {
        if (m_done)
            return;
        m_error = std::move(error);
        finish();
    }

    /// The awaiter: `LiveKitPending<T>::Wait wait{pending}; co_await wait;` (named: GCC 12
    /// mishandles temporaries inside co_await).
    struct Wait {
        std::shared_ptr<LiveKitPending> pending;
        bool await_ready() const noexcept { return pending->m_done && !pending->m_resuming; }
        void await_suspend(std::coroutine_handle<> waiter) { pending->m_waiters.push_back(waiter); }
        T await_resume() {
            if (pending->m_error)
                std::rethrow_exception(pending->m_error);
            if constexpr (!std::is_void_v<T>)
                return *pending->m_value;
        }
    };

private:
    void finish() {
        m_done = true;
        m_resuming = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = this->shared_from_this()] {
                self->m_resuming = false;
                for (std::coroutine_handle<> waiter : std::exchange(self->m_waiters, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    bool m_done = false;
    bool m_resuming = false;
    std::optional<Value> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};
