/*
 * Fetches the community feed and connects the composer and the notifications to it, so that either
 * can trigger a reload. All reloads go through refresh(), which numbers each fetch and lets only
 * the latest one change the model, the failure and the status.
 */
#include "community/community_feed_state.h"

#include "platform/url_launcher.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/video_link_utils.h"
#include "widgets/app_pages.h"

#include <QPointer>

CommunityFeedState::CommunityFeedState(QObject *parent)
    : QObject(parent), m_posts(new CommunityFeedModel(this)),
      m_notifications(new CommunityNotificationsFlow(this)), m_composer(new CommunityComposerState(this)),
      m_failure(new LoadFailure([this] { startRefresh(); }, this)) {
    m_notifications->setFollowUp([this] { return refresh(); });
    m_composer->setOnPosted([this] { return refresh(); });
}

// The first fetch waits until QML has finished setting up the object.
void CommunityFeedState::componentComplete() {
    startRefresh();
}

void CommunityFeedState::setStatus(LoadState::Value status, const QString &errorText) {
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit statusChanged();
}

QCoro::Task<> CommunityFeedState::refresh() {
    QPointer<CommunityFeedState> self(this);
    const quint64 generation = ++m_generation;
    setStatus(LoadState::Loading);
    QList<CommunityPostRecord> posts;
    try {
        const WpApiService api;
        posts = co_await api.fetchCommunityFeed();
    } catch (const std::exception &error) {
        // Status changes last, so a view reacting to it finds the posts and failure already
        // updated.
        if (self && generation == m_generation) {
            m_posts->clear();
            m_failure->set(error);
            setStatus(LoadState::Failed, QStringLiteral("Erreur feed: ") + errorDisplay(error));
        }
        // Rethrown even for an outdated fetch, so whoever awaits it learns that it failed.
        throw;
    }
    if (!self || generation != m_generation)
        co_return; // the page was closed, or a newer refresh decides
    m_posts->setPosts(posts);
    m_failure->clear();
    setStatus(posts.isEmpty() ? LoadState::Empty : LoadState::Ready);
}

QCoro::Task<> CommunityFeedState::refreshQuietly() {
    try {
        co_await refresh();
    } catch (const std::exception &) {
        // Shown by the view as the failed state.
    }
}

// Nobody awaits this task, which is why it goes through the variant that swallows the exception.
void CommunityFeedState::startRefresh() {
    refreshQuietly();
}

void CommunityFeedState::openYoutube(const QString &videoId) {
    if (!videoId.isEmpty())
        openWebLink(QUrl(youtubeWatchUrl(videoId)));
}

// Either identifier is enough: id 0 with "lea" opens by name, while id 0 with an empty name does
// nothing.
void CommunityFeedState::openAuthor(qint64 userId, const QString &username) {
    if (userId < 1 && username.isEmpty())
        return;
    AppPages::publicProfile(userId >= 1 ? userId : 0,
                            username.isEmpty() ? std::nullopt : std::optional<QString>(username));
}
