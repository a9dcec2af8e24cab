#pragma once

#include "community/community_composer_state.h"
#include "community/community_feed_model.h"
#include "community/community_notifications_flow.h"
#include "widgets/load_failure.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The state of the community page: the feed as the site returns it (no cache, no paging: the page
/// keeps no copy of its own) and the page's notifications.
///
/// The feed is fetched when the state is created and again by refresh() (pull-to-refresh, the
/// composer after a publish or share, the notifications sheet once it is marked read). Every
/// refresh goes through the waiting state, and only the newest one is shown: an older fetch that
/// ends later changes nothing.
class CommunityFeedState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LoadState::Value status READ status NOTIFY statusChanged)
    /// "Erreur feed: " and the failure, in the failed state.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    /// The failed fetch's failure, for the sign-in action of a site that lets only members read.
    Q_PROPERTY(LoadFailure *failure READ failure CONSTANT)
    Q_PROPERTY(CommunityFeedModel *posts READ posts CONSTANT)
    /// The bell's sequence; its follow-up is a refresh of the feed.
    Q_PROPERTY(CommunityNotificationsFlow *notifications READ notifications CONSTANT)
    /// The post composer; a publish or share reloads the feed.
    Q_PROPERTY(CommunityComposerState *composer READ composer CONSTANT)
public:
    explicit CommunityFeedState(QObject *parent = nullptr);

    LoadState::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    CommunityFeedModel *posts() const { return m_posts; }
    LoadFailure *failure() const { return m_failure; }
    CommunityNotificationsFlow *notifications() const { return m_notifications; }
    CommunityComposerState *composer() const { return m_composer; }

    /// Fetches the feed again and completes when that fetch has; fails as it fails (the view shows
    /// the failure itself).
    QCoro::Task<> refresh();
    /// Pull-to-refresh: a refresh whose failure only the view shows.
    Q_INVOKABLE void startRefresh();
    /// A card's YouTube preview: the video's page in the system's browser.
    Q_INVOKABLE void openYoutube(const QString &videoId);
    /// A card's author: their public profile (`userId` 0: without id; `username` "": without).
    Q_INVOKABLE void openAuthor(qint64 userId, const QString &username);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void statusChanged();

private:
    QCoro::Task<> refreshQuietly();
    void setStatus(LoadState::Value status, const QString &errorText = {});

    CommunityFeedModel *m_posts;
    CommunityNotificationsFlow *m_notifications;
    CommunityComposerState *m_composer;
    LoadState::Value m_status = LoadState::Loading;
    QString m_errorText;
    LoadFailure *m_failure;
    quint64 m_generation = 0;
};
