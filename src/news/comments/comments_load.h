#pragma once

#include "models/article_comment.h"
#include "services/wp_api_service.h"
#include "widgets/load_failure.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

/// One load of an article's comments, started by the article page and handed to its comments panel:
/// pending until the site answers the first page, then the comments or the failure. The site gives
/// them 100 a page, oldest first; the following pages come on request (`loadMore`), a few at once,
/// so that every comment the count announces can be reached. A reload is a new load.
class CommentsLoad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the article page")
    Q_PROPERTY(LoadState::Value status READ status NOTIFY finished)
    /// The failure's text as the member reads it; empty unless failed.
    Q_PROPERTY(QString error READ error NOTIFY finished)
    /// The site's count of the approved comments (X-WP-Total), else the number loaded; 0 while
    /// pending and after a failure.
    Q_PROPERTY(int count READ count NOTIFY finished)
    /// The failure, for the sign-in action of a site that lets only members read the comments.
    Q_PROPERTY(LoadFailure *failure READ failure CONSTANT)
    /// The site has pages not read yet.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY moreChanged)
    /// Further pages are being read.
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY moreChanged)
public:
    /// Pages asked at once, and at most by one `loadMore`.
    static constexpr int kPagesAtOnce = 3;

    /// Starts the load at once with the first page, and reads on up to page `pages` (a reload keeps
    /// the pages the member had reached); the load lives as a child of `parent`. `reload`, when
    /// given, makes the page's new load once a member signs in after a failure that asked for it.
    static CommentsLoad *start(const WpApiService &api, qint64 postId, QObject *parent, int pages = 1,
                               std::function<void()> reload = {});

    LoadState::Value status() const { return m_status; }
    QString error() const { return m_error; }
    int count() const { return m_total.value_or(int(m_comments.size())); }
    /// The comments read so far, oldest first, each once.
    const QList<ArticleComment> &comments() const { return m_comments; }
    LoadFailure *failure() const { return m_failure; }
    bool hasMore() const;
    bool loadingMore() const { return m_loadingMore; }
    /// The pages read so far.
    int pagesRead() const { return m_pagesRead; }

    /// Reads the next pages (kPagesAtOnce at most, asked together); nothing while pages are read,
    /// before the first page and when there are none left. A failure keeps what was read and is told
    /// to the member; the next call asks again.
    Q_INVOKABLE void loadMore();
    /// The same, completing when the pages have been read or have failed (tests).
    QCoro::Task<> loadMoreFlow();

signals:
    void finished();
    void moreChanged();
    /// Comments of a further page were added to `comments`.
    void commentsAdded();

private:
    CommentsLoad(QObject *parent, std::function<void()> reload)
        : QObject(parent), m_failure(new LoadFailure(std::move(reload), this)) {}
    QCoro::Task<> run(int pages);
    /// Reads pages `from` to `to`, kPagesAtOnce in flight, each added in page order; throws the
    /// first failure, after adding the pages before it.
    QCoro::Task<> readPages(int from, int to);
    void add(const QList<ArticleComment> &comments, std::optional<int> total, std::optional<int> totalPages);
    void setLoadingMore(bool loading);

    WpApiService m_api;
    qint64 m_postId = 0;
    LoadState::Value m_status = LoadState::Loading;
    QString m_error;
    QList<ArticleComment> m_comments;
    QSet<qint64> m_ids;
    std::optional<int> m_total;
    LoadFailure *m_failure;
    std::optional<int> m_totalPages;
    int m_pagesRead = 0;
    bool m_lastPageFull = false;
    bool m_loadingMore = false;
};
