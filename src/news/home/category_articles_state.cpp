/*
 * Loads one category's latest articles into an ArticleListModel and tracks the load's status. The
 * category is set first, then componentComplete() fixes it and starts reload(), which later
 * refreshes repeat. Overlapping loads are told apart by m_generation, and a superseded one applies
 * nothing. A failed load keeps the rows already there, and an empty answer still ends as Ready.
 */
#include "news/home/category_articles_state.h"

#include "utils/app_error.h"

#include <QPointer>
#include <optional>

CategoryArticlesState::CategoryArticlesState(QObject *parent)
    : QObject(parent), m_articles(new ArticleListModel(this)),
      m_failure(new LoadFailure([this] { reload(); }, this)) {}

void CategoryArticlesState::setCategoryId(double id) {
    if (m_started)
        return; // given once, by the drawer
    m_categoryId = qint64(id);
    emit categoryChanged();
}

void CategoryArticlesState::setCategoryName(const QString &name) {
    if (m_started || name == m_categoryName)
        return;
    m_categoryName = name;
    emit categoryChanged();
}

QString CategoryArticlesState::failureText() const {
    // The two-argument arg() fills both places in one pass, so a %2 inside the category name is
    // not replaced by the error.
    return m_status == LoadState::Failed
               ? QStringLiteral("Impossible de charger %1.\n%2").arg(m_categoryName, m_error)
               : QString();
}

void CategoryArticlesState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    reload();
}

QCoro::Task<> CategoryArticlesState::reload() {
    QPointer<CategoryArticlesState> self(this);
    const quint64 generation = ++m_generation;
    m_status = LoadState::Loading;
    emit changed();
    const std::optional<qint64> category = m_categoryId;
    // The client's handle in this frame: the page may close while the request runs.
    const WpApiService api = m_api;
    std::optional<QList<Article>> articles;
    QString error;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<Article>> request = api.fetchLatestArticles(kCount, category, 1);
        articles = co_await std::move(request);
    } catch (const std::exception &e) {
        error = errorDisplay(e);
        failure = std::current_exception();
    }
    // The coroutine can resume after the page is destroyed, so self is tested before a member is
    // read.
    if (!self || generation != m_generation)
        co_return;
    if (articles) {
        m_articles->setArticles(*articles);
        m_failure->clear();
        m_status = LoadState::Ready;
    } else {
        m_failure->set(failure);
        m_error = error;
        m_status = LoadState::Failed;
    }
    emit changed();
}
