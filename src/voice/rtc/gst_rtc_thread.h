#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The threads of the GStreamer stack. The Qt thread never calls into GStreamer: every state change,
// signal emission and property write runs, in submission order, on one control thread of the
// process; GStreamer's own threads (streaming, webrtcbin, ICE) report back through `postToQt`.

namespace GstRtcThread {

/// Runs `job` on the control thread after every job submitted before it. The first job initialises
/// GStreamer.
void run(std::function<void()> job);

/// Runs `job` on the Qt thread (the application object's) from its event loop. Dropped once the
/// application object is gone.
void postToQt(std::function<void()> job);

} // namespace GstRtcThread

/// What a connection needs of a step it may have to fail when it closes.
class RtcPendingBase {
public:
    virtual ~RtcPendingBase() = default;
    virtual bool done() const = 0;
    /// Ends the step with `error` at once, so that a completion already posted from another thread
    /// loses, and resumes the waiting coroutine from the event loop, never inside this call.
    virtual void failAndResumeLater(std::exception_ptr error) = 0;
};

/// A step that a coroutine waits for on the Qt thread and that ends there: a completion posted from
/// another thread, or a failure because the connection closed. The first outcome wins; later ones
/// are ignored. Owners keep it in a shared_ptr, as do the callbacks that end it.
template <typename T> class RtcPending final : public RtcPendingBase {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool done() const override { return m_done; }

    /// Both resume the waiting coroutine at once: call them from an event-loop callback of the Qt
    /// thread, never from inside a call of the coroutine's owner.
    void succeed(Value value = Value()) {
        if (m_done)
            return;
        m_value.emplace(std::move(value));
        finish();
    }
    void fail(std::exception_ptr error, bool resumeLater = false) {
        if (m_done)
            return;
        m_error = std::move(error);
        finish(resumeLater);
    }
    void failAndResumeLater(std::exception_ptr error) override { fail(std::move(error), true); }

    /// The awaiter: `RtcPending<T>::Wait wait{pending}; co_await wait;` (a named awaiter: GCC 12
    /// mishandles temporaries inside co_await).
    struct Wait {
        std::shared_ptr<RtcPending> pending;
        bool await_ready() const noexcept { return pending->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { pending->m_waiter = waiter; }
        T await_resume() {
            if (pending->m_error)
                std::rethrow_exception(pending->m_error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*pending->m_value);
        }
    };

private:
    void finish(bool resumeLater = false) {
        m_done = true;
        if (auto waiter = std::exchange(m_waiter, {})) {
            if (resumeLater)
                GstRtcThread::postToQt([waiter] { waiter.resume(); });
            else
                waiter.resume();
        }
    }

    bool m_done = false;
    std::optional<Value> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};
