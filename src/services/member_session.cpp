#include "services/member_session.h"

#include "platform/preferences.h"
#include "services/messenger_local_cache.h"
#include "services/site_reach.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/shared_operation.h"

#include <QNetworkInformation>
#include <algorithm>

namespace {

// Not a secret: it only tells whose cached servers to show before the session has answered.
const QString kRememberedMemberKey = QStringLiteral("zvr_last_member_id");

struct RetryDelays {
    std::chrono::milliseconds first{2000};
    std::chrono::milliseconds longest{60000};
};

RetryDelays &retryDelays() {
    static RetryDelays delays;
    return delays;
}

void forgetRememberedMember() {
    Preferences::instance().remove(kRememberedMemberKey);
}

/// How a failed reload reached (or did not reach) the site.
enum class Reach { Answered, Unreachable, CertificateRefused };

Reach reachOf(const std::exception_ptr &failure) {
    if (SiteReach::isCertificateRefusal(failure))
        return Reach::CertificateRefused;
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        // A site that fails (a server error, a page instead of JSON) answers nothing about the
        // session either: only its refusal of the member's cookies signs her out.
        if (error.kind() == AppError::Kind::Transport || error.kind() == AppError::Kind::SiteFailing)
            return Reach::Unreachable;
    } catch (...) {
    }
    return Reach::Answered;
}

} // namespace

MemberSession::MemberSession() {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { reload(); });
    // Where the system reports it (Qt's glib backend on Linux, NetworkManager's, the Windows one),
    // the network's return is heard at once rather than at the next delay.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *const network = QNetworkInformation::instance();
        connect(network, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    if (reachability == QNetworkInformation::Reachability::Online)
                        onNetworkReachable();
                });
    }
}

void MemberSession::onNetworkReachable() {
    if (m_unreachable && m_retry.isActive()) {
        m_retry.stop();
        reload();
    }
}

void MemberSession::setUnreachable(bool unreachable, bool retry, const QString &notice) {
    if (!unreachable || !retry) {
        m_retry.stop();
        m_retries = 0;
    }
    if (unreachable && retry) {
        // 2 s, 4 s, 8 s… up to a minute: a site that is down for long is not asked every instant.
        const std::chrono::milliseconds delay = std::min<std::chrono::milliseconds>(
            retryDelays().first * (qint64(1) << std::min(m_retries, 16)), retryDelays().longest);
        ++m_retries;
        m_retry.start(delay);
    }
    if (unreachable == m_unreachable)
        return;
    m_unreachable = unreachable;
    if (unreachable)
        TransientNotifications::instance().show(notice);
    emit reachabilityChanged();
}

void MemberSession::setRetryDelaysForTesting(std::chrono::milliseconds first,
                                             std::chrono::milliseconds longest) {
    retryDelays() = RetryDelays{first, longest};
}

qint64 MemberSession::rememberedUserId() {
    return std::max<qint64>(Preferences::instance().integer(kRememberedMemberKey).value_or(0), 0);
}

MemberSession &MemberSession::instance() {
    static MemberSession session;
    static const bool listening = [] {
        WpApiService::setSessionEndedListener([] { instance().endedBySite(); });
        return true;
    }();
    Q_UNUSED(listening);
    return session;
}

void MemberSession::endedBySite() {
    // The jar is already empty: what runs now answers for cookies that are gone.
    ++m_latestRequest;
    setUnreachable(false, false, QString());
    setProfile(std::nullopt);
    TransientNotifications::instance().show(QStringLiteral("Session expirée : reconnectez-vous."));
    forgetRememberedMember();
    // Also at start, before the member was shown: the cache is the one of the member who left.
    forgetMember();
}

QCoro::Task<> MemberSession::forgetMember() {
    try {
        co_await MessengerLocalCache::instance().clearForSignOut();
    } catch (...) {
    }
}

const MemberProfileRecord &MemberSession::profile() const {
    static const MemberProfileRecord none;
    return m_profile ? *m_profile : none;
}

QString MemberSession::displayName() const {
    return m_profile ? m_profile->shownName() : QString();
}

QString MemberSession::username() const {
    return m_profile ? m_profile->handle() : QString();
}

QString MemberSession::avatarUrl() const {
    return m_profile ? m_profile->avatarUrl() : QString();
}

QString MemberSession::email() const {
    return m_profile ? m_profile->email() : QString();
}

void MemberSession::refresh() {
    reload();
}

QCoro::Task<> MemberSession::reload() {
    // Nothing happened since the running reload started, so its answer is the answer.
    if (m_pendingReload) {
        const std::shared_ptr<SharedOperation> running = m_pendingReload;
        co_await running->wait();
        co_return;
    }
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

QCoro::Task<> MemberSession::load(std::optional<MemberProfileRecord> known) {
    const quint64 request = ++m_latestRequest;
    const std::shared_ptr<SharedOperation> pending = SharedOperation::create();
    m_pendingReload = pending;
    // Made first: GCC 12 mishandles a call's argument objects inside co_await.
    QCoro::Task<> applying = fetchAndApply(request, std::move(known));
    co_await std::move(applying);
    if (m_pendingReload == pending)
        m_pendingReload.reset();
    pending->finish();
}

QCoro::Task<> MemberSession::fetchAndApply(quint64 request, std::optional<MemberProfileRecord> known) {
    setFetching(+1);
    std::optional<MemberProfileRecord> profile = std::move(known);
    Reach reach = Reach::Answered;
    try {
        const WpApiService api;
        if (!profile)
            profile = co_await api.fetchMemberProfile();
    } catch (...) {
        reach = reachOf(std::current_exception());
        profile.reset();
    }
    // No answer from the site is no word on the session: the member the login cookie was given to
    // stays, shown from what the client kept (see the class's rules). A refusal signs out.
    bool kept = false;
    if (!profile && reach != Reach::Answered && request == m_latestRequest && WpApiService::hasWpSession()) {
        if (m_profile) {
            profile = m_profile;
        } else if (const qint64 remembered = rememberedUserId(); remembered > 0) {
            profile = MemberProfileRecord::fromJson(QJsonObject{{QStringLiteral("id"), remembered}});
        }
        kept = profile.has_value();
    }
    // Loading until the answer is applied, the cache's scope to a new member included: whoever
    // waits for the session to settle does not find the cache still being scoped.
    if (request == m_latestRequest && profile && (!m_profile || profile->userId() != m_profile->userId())) {
        // The cache learns of a new member before anyone else does.
        try {
            co_await MessengerLocalCache::instance().setSignedInMember(profile->userId());
        } catch (const std::exception &failure) {
            // The cache reads nothing until it has been scoped to this member; the member is told.
            reportCacheFailure(failure);
        }
    }
    if (request == m_latestRequest) {
        setProfile(std::move(profile));
        const bool certificate = reach == Reach::CertificateRefused;
        setUnreachable(kept, kept && !certificate,
                       certificate
                           ? SiteReach::certificateText()
                           : QStringLiteral("Le site ne répond pas : vos serveurs et messages enregistrés "
                                            "restent affichés, la connexion reprendra dès son retour."));
    }
    setFetching(-1);
}

QCoro::Task<bool> MemberSession::signIn(QString login, QString password, bool remember) {
    const WpApiService api;
    // The sign-in has read who signed in: the session takes that profile rather than asking again.
    QCoro::Task<std::optional<MemberProfileRecord>> attempt =
        api.signInMember(std::move(login), std::move(password), remember);
    std::optional<MemberProfileRecord> profile = co_await std::move(attempt);
    if (!profile)
        co_return false;
    QCoro::Task<> applying = load(std::move(profile));
    co_await std::move(applying);
    co_return true;
}

QCoro::Task<bool> MemberSession::completeOauthSignIn(QString state) {
    const WpApiService api;
    const bool signedIn = co_await api.completeOauthLogin(std::move(state));
    if (signedIn) {
        QCoro::Task<> loading = load();
        co_await std::move(loading);
    }
    co_return signedIn;
}

QCoro::Task<> MemberSession::signOut() {
    const quint64 request = ++m_latestRequest;
    // Reloads asked meanwhile wait for the sign-out: the cookies still in the jar would sign in again.
    const std::shared_ptr<SharedOperation> pending = SharedOperation::create();
    m_pendingReload = pending;
    const WpApiService api;
    co_await api.logout();
    // Forgotten before the cache is emptied: a start after a cut-off sign-out shows nobody's cache.
    forgetRememberedMember();
    // Emptied whatever happens to the session meanwhile: it belongs to the member who left.
    try {
        co_await MessengerLocalCache::instance().clearForSignOut();
    } catch (const std::exception &failure) {
        // Signed out all the same; the member hears that his messages may still be on this machine.
        reportCacheFailure(failure);
    }
    if (request == m_latestRequest) {
        setUnreachable(false, false, QString());
        setProfile(std::nullopt);
    }
    if (m_pendingReload == pending)
        m_pendingReload.reset();
    pending->finish();
}

void MemberSession::reportCacheFailure(const std::exception &failure) {
    const auto *error = dynamic_cast<const AppError *>(&failure);
    QString text = error ? error->message() : QString();
    if (!text.startsWith(QStringLiteral("Le cache local")))
        text = QStringLiteral("Le cache local n’a pas pu être mis à jour : %1")
                   .arg(text.isEmpty() ? QStringLiteral("erreur inconnue") : text);
    TransientNotifications::instance().show(text);
}

void MemberSession::setProfile(std::optional<MemberProfileRecord> profile) {
    const bool memberChanges =
        profile.has_value() != m_profile.has_value() || (profile && profile->userId() != m_profile->userId());
    const bool profileChanges = memberChanges || (profile && profile->raw != m_profile->raw);
    m_profile = std::move(profile);
    // The cache has been scoped to this member by now: the next start may show it at once.
    if (memberChanges && m_profile && m_profile->userId() > 0)
        Preferences::instance().setInteger(kRememberedMemberKey, m_profile->userId());
    if (memberChanges)
        emit memberChanged();
    if (profileChanges)
        emit profileChanged();
}

void MemberSession::setFetching(int delta) {
    const bool before = loading();
    m_fetches += delta;
    if (loading() != before)
        emit loadingChanged();
}

void MemberSession::resetForTesting() {
    MemberSession &session = instance();
    session.m_profile.reset();
    session.m_pendingReload.reset();
    session.m_fetches = 0;
    session.m_unreachable = false;
    session.m_retry.stop();
    session.m_retries = 0;
    ++session.m_latestRequest;
}
