/*
 * Runs a single worker thread over a locked first-in, first-out queue, and offers the way back to
 * the Qt event loop. `run` creates the worker on first use and appends to its queue; `postToQt`
 * queues on the application object until that object starts to go away.
 */
#include "voice/rtc/gst_rtc_thread.h"

#include <QCoreApplication>
#include <condition_variable>
#include <deque>
#include <gst/gst.h>
#include <mutex>
#ifdef Q_OS_LINUX
#include <pthread.h>
#endif
#include <thread>

namespace {

/// The control thread: made on first use, drained and joined when the process ends.
class ControlThread {
public:
    ControlThread() {
        m_thread = std::thread([this] { loop(); });
    }
    ~ControlThread() {
        {
            std::lock_guard lock(m_mutex);
            // Set under the lock, so that the worker cannot miss it between testing its condition
            // and going to sleep.
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void push(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void loop() {
#ifdef Q_OS_LINUX
        pthread_setname_np(pthread_self(), "zvr-rtc");
#endif
        // Initialising loads the plugin registry, which can take a while on a first run: here, not on
        // the Qt thread.
        gst_init_check(nullptr, nullptr, nullptr);
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Stopping alone does not end the loop: jobs still queued run first.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs unlocked, so a job may itself call `run`. What it captured is released on this
            // thread as the iteration ends, which the stack's destructor relies on to let go of
            // its room.
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

ControlThread &controlThread() {
    static ControlThread thread;
    return thread;
}

std::mutex qtSideMutex;
bool qtSideGone = false;

void forgetApplication() {
    std::lock_guard lock(qtSideMutex);
    qtSideGone = true;
}

} // namespace

namespace GstRtcThread {

void run(std::function<void()> job) {
    static std::once_flag hooked;
    std::call_once(hooked, [] { qAddPostRoutine(forgetApplication); });
    controlThread().push(std::move(job));
}

void postToQt(std::function<void()> job) {
    // Held across both the check and the post: `forgetApplication` has to wait, so the application
    // cannot finish going away in between.
    std::lock_guard lock(qtSideMutex);
    QCoreApplication *application = QCoreApplication::instance();
    if (qtSideGone || !application)
        return;
    QMetaObject::invokeMethod(application, std::move(job), Qt::QueuedConnection);
}

} // namespace GstRtcThread
