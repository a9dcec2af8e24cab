/*
 * Lists a game's reader reviews page by page and asks for more as the list is scrolled or laid
 * out. Every request goes through loadMoreFlow, which lets one page load at a time and moves
 * m_page on only after a success. changeSortFlow raises m_generation, so a reply asked under the
 * former order is recognised when it arrives and dropped. The model only grows at its end or is
 * emptied.
 */
#include "news/games/game_reader_reviews_state.h"

#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <QPointer>
#include <optional>

int ReaderReviewListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_reviews.size());
}

QVariant ReaderReviewListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GameRules::ReaderReview &review = m_reviews.at(index.row());
    switch (role) {
    case TitleRole:
        return GameRules::reviewTitle(review);
    case RatingTextRole:
        return GameRules::reviewRatingText(review);
    case BylineRole:
        return GameRules::reviewByline(review);
    case TextRole:
        return review.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReaderReviewListModel::roleNames() const {
    return {{TitleRole, "title"}, {RatingTextRole, "ratingText"}, {BylineRole, "byline"}, {TextRole, "text"}};
}

void ReaderReviewListModel::append(const QList<GameRules::ReaderReview> &reviews) {
    if (reviews.isEmpty())
        return;
    const int first = int(m_reviews.size());
    // The last row is inclusive: with 10 reviews shown and 10 added, rows 10 to 19 are announced.
    // An empty list would give a last row before the first, hence the early return.
    beginInsertRows({}, first, first + int(reviews.size()) - 1);
    m_reviews.append(reviews);
    endInsertRows();
}

void ReaderReviewListModel::clear() {
    if (m_reviews.isEmpty())
        return;
    beginResetModel();
    m_reviews.clear();
    endResetModel();
}

GameReaderReviewsState::GameReaderReviewsState(QObject *parent)
    : QObject(parent), m_api(new SiteApi(this)), m_reviews(new ReaderReviewListModel(this)),
      m_pageFailure(new LoadFailure([this] { loadMore(); }, this)) {}

void GameReaderReviewsState::setGameId(double id) {
    if (m_started)
        return;
    m_gameId = qint64(id);
    emit gameChanged();
}

void GameReaderReviewsState::setGameName(const QString &name) {
    if (m_gameName == name)
        return;
    m_gameName = name;
    emit gameChanged();
}

void GameReaderReviewsState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    loadMore();
}

void GameReaderReviewsState::loadMore() {
    loadMoreFlow();
}

QCoro::Task<> GameReaderReviewsState::loadMoreFlow() {
    // m_page is the next page to ask. At the start 1 of 1 lets the first request through; after
    // page 3 of 3 it is 4 and nothing more is asked.
    if (m_loading || m_page > m_totalPages)
        co_return;
    QPointer<GameReaderReviewsState> self(this);
    const int generation = m_generation;
    const int page = m_page;
    const QString sort = m_sort;
    m_loading = true;
    m_failure.clear();
    m_pageFailure->clear();
    emit changed();
    const WpApiService api = m_api->service();
    std::optional<GameRules::ReviewsPage> reply;
    QString failure;
    // Keeps the exception alive beyond the catch block, so that it is handed to m_pageFailure only
    // once the page is known to be there.
    std::exception_ptr refused;
    try {
        const QJsonObject json = co_await api.fetchGameReaderReviews(m_gameId, page, sort);
        reply = GameRules::readReviewsPage(json);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
        refused = std::current_exception();
    }
    // A reply set aside must leave m_loading alone, because the flag now belongs to the load of
    // the new order.
    if (!self || generation != m_generation)
        co_return; // the page is gone, or the order changed meanwhile
    m_loading = false;
    // failed() only tests whether m_failure has text, so an error that prints as nothing is given
    // a message below.
    if (reply) {
        m_reviews->append(reply->reviews);
        m_totalPages = reply->totalPages;
        ++m_page;
    } else {
        // Nothing changes but the message: the same page is asked again on the next try.
        m_failure = failure.isEmpty() ? QStringLiteral("Erreur inconnue.") : failure;
        m_pageFailure->set(refused);
    }
    emit changed();
}

void GameReaderReviewsState::changeSort(const QString &sort) {
    changeSortFlow(sort);
}

// `sort` is taken by value so that the coroutine owns its copy.
QCoro::Task<> GameReaderReviewsState::changeSortFlow(QString sort) {
    if (sort == m_sort)
        co_return;
    // A page of the former order still on its way is set aside by its generation.
    ++m_generation;
    m_sort = sort;
    m_reviews->clear();
    m_page = 1;
    m_totalPages = 1;
    // The former request may still be running; without this reset loadMoreFlow would return at
    // once and the new order would stay empty.
    m_loading = false;
    m_failure.clear();
    m_pageFailure->clear();
    emit changed();
    co_await loadMoreFlow();
}

// With a largest offset of 1000, the next page is asked from 820 on.
void GameReaderReviewsState::scrolled(qreal offset, qreal maxOffset) {
    if (m_started && offset >= maxOffset - kLoadAheadPx)
        loadMore();
}

// Without the failed() test, a failing page could be asked again at each layout change, with no
// action by the reader.
void GameReaderReviewsState::laidOut(qreal contentHeight, qreal viewHeight) {
    if (m_started && !failed() && contentHeight < viewHeight)
        loadMore();
}
