#include "account/profile_screen_state.h"

#include "models/dm_thread_entry.h"
#include "models/member_profile_record.h"
#include "services/member_facts.h"
#include "services/member_session.h"
#include "services/wp_api_service.h"
#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "widgets/app_navigator.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <limits>

namespace {

const MemberProfileRecord &shownProfile() {
    return MemberSession::instance().profile();
}

// A count of the member's own: MemberFacts' when a reply newer than his session's profile told it
// (his own public profile), else as the session's profile wrote it.
QString ownCount(const QString &key) {
    const MemberSession &session = MemberSession::instance();
    if (const std::optional<FollowCounts> counts = MemberFacts::instance().followCounts(session.userId())) {
        if (key == QLatin1String("followers"))
            return QString::number(counts->followers);
        return QString::number(key == QLatin1String("following") ? counts->following : counts->friends);
    }
    return shownProfile().statText(key);
}

QString orDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

ProfileScreenState::ProfileScreenState(QObject *parent) : QObject(parent) {}

void ProfileScreenState::componentComplete() {
    MemberSession &session = MemberSession::instance();
    connect(&session, &MemberSession::memberChanged, this, &ProfileScreenState::followSession);
    connect(&session, &MemberSession::profileChanged, this, &ProfileScreenState::profileChanged);
    connect(&MemberFacts::instance(), &MemberFacts::threadUnreadChanged, this,
            &ProfileScreenState::updateUnreadCount);
    connect(&MemberFacts::instance(), &MemberFacts::cleared, this, &ProfileScreenState::updateUnreadCount);
    connect(&MemberFacts::instance(), &MemberFacts::followCountsChanged, this, [this](qint64 memberId) {
        if (memberId == MemberSession::instance().userId())
            emit profileChanged();
    });
    reloadUser();
}

QString ProfileScreenState::unreadBadgeText(qint64 count) {
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString ProfileScreenState::nameOf(const MemberProfileRecord &profile) {
    return profile.displayName();
}

QString ProfileScreenState::initialsOf(const MemberProfileRecord &profile) {
    const QString name = nameOf(profile);
    return ContentRules::memberInitials(name.isEmpty() ? profile.handle() : name);
}

QString ProfileScreenState::nameLine() const {
    const QString name = nameOf(shownProfile());
    return name.isEmpty() ? tr("Membre") : name;
}

QString ProfileScreenState::handleLine() const {
    const QString handle = shownProfile().handle();
    return handle.isEmpty() ? tr("Compte Zentrovia") : QStringLiteral("@") + handle;
}

QString ProfileScreenState::handleDetail() const {
    return orDash(shownProfile().handle());
}

QString ProfileScreenState::emailDetail() const {
    return orDash(shownProfile().email());
}

QString ProfileScreenState::memberIdDetail() const {
    return orDash(Json::text(shownProfile().raw.value(QStringLiteral("id"))));
}

QString ProfileScreenState::avatarUrl() const {
    return shownProfile().avatarUrl();
}

QString ProfileScreenState::bannerUrl() const {
    return shownProfile().bannerUrl();
}

QString ProfileScreenState::initials() const {
    return initialsOf(shownProfile());
}

QString ProfileScreenState::followers() const {
    return ownCount(QStringLiteral("followers"));
}

QString ProfileScreenState::following() const {
    return ownCount(QStringLiteral("following"));
}

QString ProfileScreenState::friends() const {
    return ownCount(QStringLiteral("friends"));
}

void ProfileScreenState::reloadUser() {
    reload();
}

void ProfileScreenState::onLoginSuccess() {
    // A reload that was running before the sign-in has nothing more to say.
    ++m_reloadGeneration;
    m_reloading = false;
    setStatus(MemberSession::instance().signedIn() ? Status::Profile : Status::SignIn);
    if (m_status == Status::Profile)
        loadUnread();
}

void ProfileScreenState::followSession() {
    if (m_reloading)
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
    QPointer<ProfileScreenState> self(this);
    const quint64 generation = ++m_reloadGeneration;
    m_reloading = true;
    setStatus(Status::Loading);
    co_await MemberSession::instance().reload();
    if (!self || generation != m_reloadGeneration)
        co_return; // a later reload (or a sign-in) shows its own outcome
    m_reloading = false;
    const bool signedIn = MemberSession::instance().signedIn();
    setStatus(signedIn ? Status::Profile : Status::SignIn);
    if (signedIn)
        co_await loadUnread();
}

QCoro::Task<> ProfileScreenState::loadUnread() {
    QPointer<ProfileScreenState> self(this);
    const quint64 generation = ++m_unreadGeneration;
    QList<DmThreadEntry> threads;
    try {
        const WpApiService api;
        threads = co_await api.fetchPrivateMessageThreads();
    } catch (...) {
        threads.clear(); // the count stays 0; the profile itself is there
    }
    if (!self || generation != m_unreadGeneration)
        co_return;
    // Each thread's count lives in MemberFacts, so that a conversation opened since lowers the badge.
    MemberFacts &facts = MemberFacts::instance();
    m_unreadThreads.clear();
    m_unkeyedUnread = 0;
    for (const DmThreadEntry &thread : threads) {
        if (thread.otherUserId > 0) {
            facts.noteThreadUnread(thread.otherUserId, thread.unreadCount);
            m_unreadThreads.append(thread.otherUserId);
        } else {
            m_unkeyedUnread += thread.unreadCount;
        }
    }
    updateUnreadCount();
}

void ProfileScreenState::updateUnreadCount() {
    qint64 unread = m_unkeyedUnread;
    for (const qint64 otherUserId : std::as_const(m_unreadThreads))
        unread += MemberFacts::instance().threadUnread(otherUserId).value_or(0);
    const int count = int(std::clamp<qint64>(unread, 0, std::numeric_limits<int>::max()));
    if (m_unreadCount != count) {
        m_unreadCount = count;
        emit changed();
    }
}

void ProfileScreenState::signOut() {
    runSignOut();
}

QCoro::Task<> ProfileScreenState::runSignOut() {
    if (m_signingOut)
        co_return;
    QPointer<ProfileScreenState> self(this);
    m_signingOut = true;
    emit changed();
    co_await MemberSession::instance().signOut();
    if (!self)
        co_return;
    // The page's reload is the shell's: its failure signs the hub out too.
    co_await reload();
    if (!self)
        co_return;
    m_signingOut = false;
    emit changed();
}

void ProfileScreenState::openEditProfile() {
    openAndReload(AppNavigator::screen(QStringLiteral("EditProfileScreen")), false);
}

void ProfileScreenState::openPublicProfile() {
    openAndReload(AppNavigator::screen(QStringLiteral("PublicProfileScreen")), false);
}

void ProfileScreenState::openPrivateMessages() {
    openAndReload(AppNavigator::page(QStringLiteral("Messenger"), QStringLiteral("PrivateMessagesScreen")),
                  true);
}

QCoro::Task<> ProfileScreenState::openAndReload(QUrl page, bool countOnly) {
    QPointer<ProfileScreenState> self(this);
    QVariantMap properties;
    if (countOnly) {
        properties.insert(QStringLiteral("wide"), false);
        properties.insert(QStringLiteral("embedded"), false);
    }
    co_await AppNavigator::instance().pushAndWait(page, properties);
    if (!self)
        co_return;
    if (countOnly)
        co_await loadUnread();
    else
        co_await reload();
}
