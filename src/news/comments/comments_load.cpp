#include "news/comments/comments_load.h"

#include "services/transient_notifications.h"
#include "utils/app_error.h"

#include <QPointer>
#include <algorithm>
#include <map>

namespace {

/// The comments a page of the site holds when it is full.
constexpr qsizetype kPageSize = 100;

} // namespace

CommentsLoad *CommentsLoad::start(const WpApiService &api, qint64 postId, QObject *parent, int pages,
                                  std::function<void()> reload) {
    auto *load = new CommentsLoad(parent, std::move(reload));
    load->m_api = api;
    load->m_postId = postId;
    load->run(std::max(pages, 1));
    return load;
}

bool CommentsLoad::hasMore() const {
    if (m_status != LoadState::Ready)
        return false;
    if (m_totalPages)
        return m_pagesRead < *m_totalPages;
    return m_lastPageFull;
}

void CommentsLoad::add(const QList<ArticleComment> &comments, std::optional<int> total,
                       std::optional<int> totalPages) {
    ++m_pagesRead;
    // A comment deleted at the site between two pages moves the later ones back by one: the first
    // of the next page is then one already read.
    for (const ArticleComment &comment : comments) {
        if (comment.id > 0 && m_ids.contains(comment.id))
            continue;
        m_ids.insert(comment.id);
        m_comments.append(comment);
    }
    if (total)
        m_total = total;
    if (totalPages)
        m_totalPages = totalPages;
    m_lastPageFull = comments.size() >= kPageSize;
    // A page that brings nothing is the end, whatever the site counted.
    if (comments.isEmpty())
        m_totalPages = m_pagesRead;
}

QCoro::Task<> CommentsLoad::run(int pages) {
    QPointer<CommentsLoad> self(this);
    QString error;
    std::exception_ptr failure;
    try {
        const WpApiService api = m_api;
        QCoro::Task<WpApiService::CommentsPage> request = api.fetchArticleCommentsPage(m_postId, 1);
        const WpApiService::CommentsPage first = co_await std::move(request);
        if (!self)
            co_return; // the page replaced or dropped this load
        add(first.comments, first.total, first.totalPages);
    } catch (const std::exception &e) {
        error = errorDisplay(e);
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        m_failure->set(failure);
        m_error = error;
        m_status = LoadState::Failed;
        emit finished();
        co_return;
    }
    m_status = LoadState::Ready;
    emit finished();
    emit moreChanged();
    // A reload reads on to where the member was; a failure there leaves the first pages shown.
    if (pages > 1 && hasMore()) {
        const int last = m_totalPages ? std::min(pages, *m_totalPages) : pages;
        setLoadingMore(true);
        try {
            co_await readPages(2, last);
        } catch (const std::exception &) {
        }
        if (self)
            setLoadingMore(false);
    }
}

void CommentsLoad::loadMore() {
    loadMoreFlow();
}

QCoro::Task<> CommentsLoad::loadMoreFlow() {
    if (m_loadingMore || !hasMore())
        co_return;
    QPointer<CommentsLoad> self(this);
    const int from = m_pagesRead + 1;
    const int to = m_totalPages ? std::min(from + kPagesAtOnce - 1, *m_totalPages) : from;
    setLoadingMore(true);
    std::optional<QString> failure;
    try {
        co_await readPages(from, to);
    } catch (const std::exception &e) {
        failure = errorDisplay(e);
    }
    if (!self)
        co_return;
    setLoadingMore(false);
    if (failure)
        TransientNotifications::instance().show(QStringLiteral("Erreur commentaires: ") + *failure);
}

QCoro::Task<> CommentsLoad::readPages(int from, int to) {
    QPointer<CommentsLoad> self(this);
    const WpApiService api = m_api;
    const qint64 postId = m_postId;
    // Pages whose numbers are known leave together, a few at a time; each is added in its turn, so
    // the comments stay oldest first whatever order the answers come in.
    std::map<int, QCoro::Task<WpApiService::CommentsPage>> asked;
    int next = from;
    for (int page = from; page <= to; ++page) {
        for (; next <= to && next < page + kPagesAtOnce; ++next)
            asked.emplace(next, api.fetchArticleCommentsPage(postId, next));
        QCoro::Task<WpApiService::CommentsPage> request = std::move(asked.at(page));
        asked.erase(page);
        const WpApiService::CommentsPage read = co_await std::move(request);
        if (!self)
            co_return;
        add(read.comments, read.total, read.totalPages);
        emit commentsAdded();
        emit moreChanged();
        if (!hasMore())
            break;
    }
}

void CommentsLoad::setLoadingMore(bool loading) {
    if (loading == m_loadingMore)
        return;
    m_loadingMore = loading;
    emit moreChanged();
}
