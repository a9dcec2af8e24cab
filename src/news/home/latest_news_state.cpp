#include "news/home/latest_news_state.h"

#include "utils/app_error.h"

#include <QPointer>
#include <QSet>
#include <optional>

LatestNewsState::LatestNewsState(QObject *parent)
    : QObject(parent), m_items(new ArticleListModel(this)),
      m_failure(new LoadFailure([this] { reload(); }, this)) {}

void LatestNewsState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    load(true);
}

QCoro::Task<> LatestNewsState::load(bool reset) {
    QPointer<LatestNewsState> self(this);
    // The counter and flag of the list shown, given back when a reload fails over it.
    const int shownPage = m_page;
    const bool shownHasMore = m_hasMore;
    quint64 generation = m_generation;
    if (reset) {
        generation = ++m_generation;
        m_loading = true;
        m_error.clear();
        m_failure->clear();
        m_page = 1;
        m_hasMore = true;
    } else {
        if (m_loadingMore || !m_hasMore || m_loading)
            co_return;
        m_loadingMore = true;
    }
    emit changed();

    const int page = reset ? 1 : m_page;
    const std::optional<qint64> noCategory;
    // The client's handle in this frame: the page may close while the request runs.
    const WpApiService api = m_api;
    std::optional<QList<Article>> articles;
    QString error;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<Article>> request = api.fetchLatestArticles(kPageSize, noCategory, page);
        articles = co_await std::move(request);
    } catch (const std::exception &e) {
        error = errorDisplay(e);
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return; // the page is gone, or a reload began since
    if (articles) {
        QList<Article> list = reset ? QList<Article>() : m_items->articles();
        // A post published between two pages moves the later pages down by one: the post already
        // shown comes back at the top of the next page and is left out.
        QSet<qint64> shown;
        for (const Article &article : list)
            shown.insert(article.id);
        for (const Article &article : *articles) {
            if (!shown.contains(article.id)) {
                shown.insert(article.id);
                list.append(article);
            }
        }
        m_items->setArticles(list);
        m_hasMore = articles->size() >= kPageSize;
        m_page = page + 1;
        m_loading = m_loadingMore = false;
        m_error.clear();
        m_failure->clear();
    } else {
        m_loading = m_loadingMore = false;
        if (m_items->count() == 0) {
            m_error = error;
            m_failure->set(failure);
        } else if (reset) {
            m_page = shownPage;
            m_hasMore = shownHasMore;
        }
    }
    emit changed();
}
