#include "news/home/home_screen_state.h"

#include "models/home_rules.h"
#include "models/review_rules.h"
#include "platform/url_launcher.h"
#include "utils/app_error.h"
#include "utils/link_rules.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QCoroTimer>
#include <QDate>
#include <QPointer>
#include <chrono>
#include <optional>

namespace {

// Each load ends in one of these: its value, or the printed error.
template <typename T> struct Outcome {
    std::optional<T> value;
    QString error;
    std::exception_ptr failure;
};

// A section's outcome into its failure: cleared with a value, set from the failure otherwise.
template <typename T> void report(LoadFailure *into, const Outcome<T> &outcome) {
    if (outcome.value)
        into->clear();
    else
        into->set(outcome.failure);
}

} // namespace

HomeScreenState::HomeScreenState(QObject *parent)
    : QObject(parent), m_hero(new ArticleListModel(this)), m_grid(new ArticleListModel(this)),
      m_popularGames(new HomeGamesModel(this)), m_upcoming(new HomeGamesModel(this)),
      m_gameReviews(new ArticleListModel(this)), m_hardwareReviews(new ArticleListModel(this)),
      m_events(new GeekEventListModel(this)), m_categories(new HomeCategoriesModel(this)),
      m_notifications(new CommunityNotificationsFlow(this)),
      m_articlesFailure(new LoadFailure([this] { reloadAfterSignIn(); }, this)),
      m_gamesFailure(new LoadFailure([this] { reloadAfterSignIn(); }, this)),
      m_gameReviewsFailure(new LoadFailure([this] { reloadAfterSignIn(); }, this)),
      m_hardwareReviewsFailure(new LoadFailure([this] { reloadAfterSignIn(); }, this)),
      m_eventsFailure(new LoadFailure([this] { reloadAfterSignIn(); }, this)) {
    m_notifications->setFollowUp([this]() -> QCoro::Task<> {
        m_notifications->reloadUnreadCount();
        co_return;
    });
}

void HomeScreenState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    reload();
}

void HomeScreenState::setCategorySearch(const QString &text) {
    if (text == m_categorySearch)
        return;
    m_categorySearch = text;
    m_categories->setQuery(text.trimmed().toLower());
    emit categorySearchChanged();
}

void HomeScreenState::refresh() {
    reload();
}

void HomeScreenState::reloadAfterSignIn() {
    // The reload clears every failure: the others that waited for this sign-in ask no more.
    reload();
}

QCoro::Task<> HomeScreenState::reload() {
    // One state change: every part waits again, and replies of the loads replaced are dropped.
    const quint64 generation = ++m_generation;
    m_articlesStatus = m_gamesStatus = m_gameReviewsStatus = m_hardwareReviewsStatus = m_eventsStatus =
        LoadState::Loading;
    m_articlesError.clear();
    m_articleCount = 0;
    for (LoadFailure *failure :
         {m_articlesFailure, m_gamesFailure, m_gameReviewsFailure, m_hardwareReviewsFailure, m_eventsFailure})
        failure->clear();
    m_categoriesLoading = true;
    // The games models keep their rows while the games load again (the view shows the section's
    // waiting text meanwhile), so that the answer applies by difference and redraws only what changed.
    emit articlesChanged();
    emit gamesChanged();
    emit reviewsChanged();
    emit eventsChanged();
    emit categoriesChanged();

    // In the order of the page's table; each runs on its own.
    QCoro::Task<> articles = loadArticles(generation);
    QCoro::Task<> games = loadGames(generation);
    QCoro::Task<> reviews = loadReviews(generation);
    QCoro::Task<> events = loadEvents(generation);
    loadCategories(generation);
    emit loadsStarted();
    m_notifications->reloadUnreadCount();

    co_await std::move(articles);
    co_await std::move(games);
    co_await std::move(reviews);
    co_await std::move(events);
}

QCoro::Task<> HomeScreenState::loadArticles(quint64 generation) {
    QPointer<HomeScreenState> self(this);
    const WpApiService api = m_api;
    Outcome<QList<Article>> outcome;
    try {
        QCoro::Task<QList<Article>> request = api.fetchFrontPageArticles(30);
        outcome.value = co_await std::move(request);
    } catch (const std::exception &error) {
        outcome.error = errorDisplay(error);
        outcome.failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    if (outcome.value) {
        const QList<Article> &list = *outcome.value;
        m_articlesFailure->clear();
        m_articlesStatus = LoadState::Ready;
        m_articleCount = int(list.size());
        m_hero->setArticles(list.mid(0, kHeroCount));
        m_grid->setArticles(list.size() > kHeroCount ? list.mid(kHeroCount, kGridCount) : QList<Article>());
    } else {
        m_articlesFailure->set(outcome.failure);
        m_articlesStatus = LoadState::Failed;
        m_articlesError = outcome.error;
    }
    emit articlesChanged();
}

QCoro::Task<> HomeScreenState::loadGames(quint64 generation) {
    QPointer<HomeScreenState> self(this);
    const WpApiService api = m_api;
    Outcome<QList<Game>> outcome;
    try {
        outcome.value = co_await api.fetchGames();
    } catch (const std::exception &) {
        outcome.failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    const std::optional<QList<Game>> &games = outcome.value;
    report(m_gamesFailure, outcome);
    m_gamesStatus = games ? LoadState::Ready : LoadState::Failed;
    if (games) {
        m_popularGames->setGames(games->mid(0, kPopularGames));
        // Today is the local date when the section is built, that is when the games arrive.
        m_upcoming->setGames(HomeRules::upcomingReleases(*games, QDate::currentDate()));
    } else {
        m_popularGames->setGames({});
        m_upcoming->setGames({});
    }
    emit gamesChanged();
}

QCoro::Task<> HomeScreenState::loadReviews(quint64 generation) {
    QPointer<HomeScreenState> self(this);
    const WpApiService api = m_api;
    // Both sections are the latest 40 reviews filtered by product type: one request serves them.
    Outcome<QList<Article>> outcome;
    try {
        // The request made first: GCC 12 mishandles a call's argument objects inside co_await.
        QCoro::Task<QList<Article>> request = api.fetchLatestReviews(40);
        outcome.value = co_await std::move(request);
    } catch (const std::exception &) {
        outcome.failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    const std::optional<QList<Article>> &reviews = outcome.value;
    report(m_gameReviewsFailure, outcome);
    report(m_hardwareReviewsFailure, outcome);
    m_gameReviewsStatus = m_hardwareReviewsStatus = reviews ? LoadState::Ready : LoadState::Failed;
    if (reviews) {
        m_gameReviews->setArticles(ReviewRules::ofProductType(*reviews, QStringLiteral("game")));
        m_hardwareReviews->setArticles(ReviewRules::ofProductType(*reviews, QStringLiteral("hardware")));
    }
    emit reviewsChanged();
}

QCoro::Task<> HomeScreenState::loadEvents(quint64 generation) {
    QPointer<HomeScreenState> self(this);
    const WpApiService api = m_api;
    Outcome<QList<GeekEvent>> outcome;
    try {
        outcome.value = co_await api.fetchUpcomingGeekEvents();
    } catch (const std::exception &) {
        outcome.failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    const std::optional<QList<GeekEvent>> &events = outcome.value;
    report(m_eventsFailure, outcome);
    m_eventsStatus = events ? LoadState::Ready : LoadState::Failed;
    if (events)
        m_events->setEvents(*events);
    emit eventsChanged();
}

QCoro::Task<> HomeScreenState::loadCategories(quint64 generation) {
    QPointer<HomeScreenState> self(this);
    const WpApiService api = m_api;
    QList<QJsonObject> categories;
    try {
        categories = co_await api.fetchArticleCategories();
    } catch (const std::exception &) {
        // A failed load counts as an empty list.
    }
    if (!self || generation != m_generation)
        co_return;
    m_categoriesLoading = false;
    m_categories->setCategories(categories);
    emit categoriesChanged();
}

void HomeScreenState::openArticle(const QVariant &article) {
    if (article.canConvert<Article>())
        AppPages::article(article.value<Article>());
}

void HomeScreenState::openGame(const QVariant &game) {
    if (!game.canConvert<Game>())
        return;
    AppNavigator::instance().push(
        AppNavigator::page(QStringLiteral("News"), QStringLiteral("GameDetailScreen")),
        {{QStringLiteral("game"), game}});
}

void HomeScreenState::openEvent(int row) {
    if (row < 0 || row >= m_events->count())
        return;
    const QString address = WpApiService::remapSiteUrlForWebView(m_events->events()[row].permalink.trimmed());
    // Only a web page goes to the browser: any other scheme (javascript:, file:…) does nothing.
    const QUrl url(address);
    if (!address.isEmpty() && LinkRules::isWebUrl(url))
        openExternalUrl(url);
}

void HomeScreenState::openLatestNews() {
    AppNavigator::instance().push(
        AppNavigator::page(QStringLiteral("News"), QStringLiteral("LatestNewsScreen")));
}

void HomeScreenState::openCategoryArticles(double categoryId, const QString &name) {
    openCategoryArticlesFlow(qint64(categoryId), name);
}

QCoro::Task<> HomeScreenState::openCategoryArticlesFlow(qint64 categoryId, QString name) {
    QPointer<HomeScreenState> self(this);
    // One turn of the event loop, so the drawer's closing has begun before the page is pushed.
    const auto noDelay = std::chrono::milliseconds(0);
    co_await QCoro::sleepFor(noDelay);
    if (!self)
        co_return;
    QVariantMap properties{{QStringLiteral("categoryId"), double(categoryId)},
                           {QStringLiteral("categoryName"), name}};
    co_await AppNavigator::instance().pushAndWait(
        AppNavigator::page(QStringLiteral("News"), QStringLiteral("CategoryArticlesScreen")),
        std::move(properties));
}
