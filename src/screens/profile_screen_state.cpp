#include "screens/profile_screen_state.h"

#include "models/dm_thread_entry.h"
#include "models/member_profile_record.h"

#include <QPointer>

ProfileScreenState::ProfileScreenState(QObject *parent) : QObject(parent) {}

void ProfileScreenState::reloadUser() {
    reload();
}

QCoro::Task<> ProfileScreenState::reload() {
    QPointer<ProfileScreenState> self(this);
    const WpApiService api = m_api;
    std::optional<MemberProfileRecord> profile;
    try {
        profile = co_await api.fetchMemberProfile();
    } catch (...) {
        profile.reset();
    }
    if (!self)
        co_return;
    if (!profile) {
        m_status = Status::SignIn;
        emit changed();
        co_return;
    }
    qint64 unread = 0;
    try {
        const QList<DmThreadEntry> threads = co_await api.fetchPrivateMessageThreads();
        for (const DmThreadEntry &thread : threads)
            unread += thread.unreadCount();
    } catch (...) {
        // The count stays 0; the profile itself is there.
    }
    if (!self)
        co_return;
    m_handle = profile->handle();
    m_displayName = profile->shownName();
    m_avatarUrl = profile->avatarUrl();
    m_email = profile->email();
    m_unreadCount = int(unread);
    m_status = Status::Profile;
    emit changed();
}

void ProfileScreenState::notifyProfileChanged() {
    if (m_profileChangedHandler.isCallable())
        m_profileChangedHandler.call();
}

void ProfileScreenState::onLoginSuccess() {
    reloadUser();
    notifyProfileChanged();
}
