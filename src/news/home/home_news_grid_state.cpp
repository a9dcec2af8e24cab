/*
 * Cuts a list of articles into pages and keeps the current one in m_pageItems, a model of its own.
 * setItems() listens to the source model; its changes, a new page size and the page steps all end
 * in showPage(), which copies the range and emits pageChanged.
 */
#include "news/home/home_news_grid_state.h"

#include "models/home_rules.h"

HomeNewsGridState::HomeNewsGridState(QObject *parent)
    : QObject(parent), m_pageItems(new ArticleListModel(this)) {}

void HomeNewsGridState::setItems(ArticleListModel *items) {
    if (items == m_items)
        return;
    // Without this, changes in the former list would still call itemsUpdated().
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    if (items) {
        // Every change of the list arrives as one of these; the page is taken afresh each time.
        connect(items, &QAbstractItemModel::dataChanged, this, &HomeNewsGridState::itemsUpdated);
        connect(items, &QAbstractItemModel::rowsInserted, this, &HomeNewsGridState::itemsUpdated);
        connect(items, &QAbstractItemModel::rowsRemoved, this, &HomeNewsGridState::itemsUpdated);
        connect(items, &QAbstractItemModel::modelReset, this, &HomeNewsGridState::itemsUpdated);
    }
    emit itemsChanged();
    itemsUpdated();
}

void HomeNewsGridState::setPerPage(int perPage) {
    perPage = qMax(perPage, 1);
    if (perPage == m_perPage)
        return;
    m_perPage = perPage;
    m_page = 0;
    showPage();
}

int HomeNewsGridState::pageCount() const {
    return HomeRules::newsPageCount(itemCount(), m_perPage);
}

QString HomeNewsGridState::pageLabel() const {
    return HomeRules::newsPageLabel(m_page, pageCount(), itemCount());
}

void HomeNewsGridState::previousPage() {
    if (!canGoBack())
        return;
    --m_page;
    showPage();
}

void HomeNewsGridState::nextPage() {
    if (!canGoForward())
        return;
    ++m_page;
    showPage();
}

void HomeNewsGridState::itemsUpdated() {
    // Only a different item count returns to the first page; a refresh of the same length keeps
    // the reader's page.
    if (itemCount() != m_seenCount) {
        m_seenCount = itemCount();
        m_page = 0;
    }
    showPage();
}

void HomeNewsGridState::showPage() {
    const auto [start, end] = HomeRules::newsPageRange(m_page, m_perPage, itemCount());
    // end is exclusive: start 4 and end 8 give mid(4, 4), the articles at positions 4 to 7.
    // Without a source list the page is emptied.
    m_pageItems->setArticles(m_items ? m_items->articles().mid(start, end - start) : QList<Article>());
    emit pageChanged();
}
