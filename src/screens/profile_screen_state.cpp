/*
 * Decides whether the profile page shows the spinner, the profile or the sign-in page, and keeps
 * the sum of unread messages. Reloads, a successful sign-in and session changes all read
 * MemberSession, and start loadUnread when the profile is shown. m_reloads counts overlapping
 * reloads: while it is above zero, session changes are ignored, and the last reload to finish sets
 * the status.
 */
#include "screens/profile_screen_state.h"

#include "models/dm_thread_entry.h"
#include "services/member_session.h"
#include "services/wp_api_service.h"

#include <QPointer>

ProfileScreenState::ProfileScreenState(QObject *parent) : QObject(parent) {}

void ProfileScreenState::componentComplete() {
    connect(&MemberSession::instance(), &MemberSession::memberChanged, this,
            &ProfileScreenState::followSession);
    reloadUser();
}

void ProfileScreenState::reloadUser() {
    reload();
}

void ProfileScreenState::onLoginSuccess() {
    setStatus(MemberSession::instance().signedIn() ? Status::Profile : Status::SignIn);
    if (m_status == Status::Profile)
        loadUnread();
}

void ProfileScreenState::followSession() {
    if (m_reloads > 0)
        return; // the running reload decides
    const bool signedIn = MemberSession::instance().signedIn();
    if (!signedIn)
        setStatus(Status::SignIn);
    else if (m_status == Status::Profile)
        loadUnread(); // another member: their own count
}

void ProfileScreenState::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    emit changed();
}

QCoro::Task<> ProfileScreenState::reload() {
    // The page may be destroyed during the await, so no member may be touched afterwards before
    // this pointer is checked.
    QPointer<ProfileScreenState> self(this);
    ++m_reloads;
    setStatus(Status::Loading);
    co_await MemberSession::instance().reload();
    if (!self)
        co_return;
    --m_reloads;
    // With two reloads running, the first to finish lowers the count from 2 to 1 and leaves; the
    // second reaches 0 and sets the status.
    if (m_reloads > 0)
        co_return; // a later reload shows its own outcome
    const bool signedIn = MemberSession::instance().signedIn();
    setStatus(signedIn ? Status::Profile : Status::SignIn);
    if (signedIn)
        co_await loadUnread();
}

QCoro::Task<> ProfileScreenState::loadUnread() {
    QPointer<ProfileScreenState> self(this);
    qint64 unread = 0;
    try {
        const WpApiService api;
        const QList<DmThreadEntry> threads = co_await api.fetchPrivateMessageThreads();
        for (const DmThreadEntry &thread : threads)
            unread += thread.unreadCount();
    } catch (...) {
        // The count stays 0; the profile itself is there.
    }
    if (!self)
        co_return;
    // After a failed fetch the sum is 0, so an earlier count of 5 is replaced by 0 and the view is
    // notified.
    if (m_unreadCount != int(unread)) {
        m_unreadCount = int(unread);
        emit changed();
    }
}
