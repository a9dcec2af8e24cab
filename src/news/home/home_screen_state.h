#pragma once

#include "community/community_notifications_flow.h"
#include "news/home/article_list_model.h"
#include "news/home/geek_event_list_model.h"
#include "news/home/home_categories_model.h"
#include "news/home/home_games_model.h"
#include "services/wp_api_service.h"
#include "widgets/load_failure.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The home page's state: its own site client and the page's loads, started together when the page
/// is made and again by refresh(), each with its own status and its own lists. A reply of a load that
/// a refresh replaced is dropped. The body follows the articles (the first 5 to the hero slider, the
/// next 18 at most to the news grid); games feed the popular row (the first 8) and the upcoming
/// releases; the two review rails, the agenda and the drawer's categories have their own loads.
class HomeScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LoadState::Value articlesStatus READ articlesStatus NOTIFY articlesChanged)
    /// The failed articles load's error text.
    Q_PROPERTY(QString articlesError READ articlesError NOTIFY articlesChanged)
    Q_PROPERTY(int articleCount READ articleCount NOTIFY articlesChanged)
    /// Each load's failure, for its view's sign-in action when the site lets only members read it;
    /// a sign-in then reloads the page.
    Q_PROPERTY(LoadFailure *articlesFailure READ articlesFailure CONSTANT)
    Q_PROPERTY(LoadFailure *gamesFailure READ gamesFailure CONSTANT)
    Q_PROPERTY(LoadFailure *gameReviewsFailure READ gameReviewsFailure CONSTANT)
    Q_PROPERTY(LoadFailure *hardwareReviewsFailure READ hardwareReviewsFailure CONSTANT)
    Q_PROPERTY(LoadFailure *eventsFailure READ eventsFailure CONSTANT)
    Q_PROPERTY(ArticleListModel *heroItems READ heroItems CONSTANT)
    Q_PROPERTY(ArticleListModel *gridItems READ gridItems CONSTANT)
    Q_PROPERTY(LoadState::Value gamesStatus READ gamesStatus NOTIFY gamesChanged)
    Q_PROPERTY(HomeGamesModel *popularGames READ popularGames CONSTANT)
    Q_PROPERTY(HomeGamesModel *upcomingReleases READ upcomingReleases CONSTANT)
    Q_PROPERTY(LoadState::Value gameReviewsStatus READ gameReviewsStatus NOTIFY reviewsChanged)
    Q_PROPERTY(ArticleListModel *gameReviews READ gameReviews CONSTANT)
    Q_PROPERTY(LoadState::Value hardwareReviewsStatus READ hardwareReviewsStatus NOTIFY reviewsChanged)
    Q_PROPERTY(ArticleListModel *hardwareReviews READ hardwareReviews CONSTANT)
    Q_PROPERTY(LoadState::Value eventsStatus READ eventsStatus NOTIFY eventsChanged)
    Q_PROPERTY(GeekEventListModel *events READ events CONSTANT)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY categoriesChanged)
    Q_PROPERTY(HomeCategoriesModel *categories READ categories CONSTANT)
    /// The app bar's notifications: its badge is reloaded with the page's loads and once the sheet
    /// has marked them read.
    Q_PROPERTY(CommunityNotificationsFlow *notifications READ notifications CONSTANT)
    /// The drawer's search text as typed; the filter uses it trimmed and lower-cased.
    Q_PROPERTY(
        QString categorySearch READ categorySearch WRITE setCategorySearch NOTIFY categorySearchChanged)
public:
    static constexpr int kHeroCount = 5;
    static constexpr int kGridCount = 18;
    static constexpr int kPopularGames = 8;

    explicit HomeScreenState(QObject *parent = nullptr);

    LoadState::Value articlesStatus() const { return m_articlesStatus; }
    QString articlesError() const { return m_articlesError; }
    int articleCount() const { return m_articleCount; }
    ArticleListModel *heroItems() const { return m_hero; }
    ArticleListModel *gridItems() const { return m_grid; }
    LoadState::Value gamesStatus() const { return m_gamesStatus; }
    HomeGamesModel *popularGames() const { return m_popularGames; }
    HomeGamesModel *upcomingReleases() const { return m_upcoming; }
    LoadState::Value gameReviewsStatus() const { return m_gameReviewsStatus; }
    ArticleListModel *gameReviews() const { return m_gameReviews; }
    LoadState::Value hardwareReviewsStatus() const { return m_hardwareReviewsStatus; }
    ArticleListModel *hardwareReviews() const { return m_hardwareReviews; }
    LoadState::Value eventsStatus() const { return m_eventsStatus; }
    GeekEventListModel *events() const { return m_events; }
    bool categoriesLoading() const { return m_categoriesLoading; }
    HomeCategoriesModel *categories() const { return m_categories; }
    QString categorySearch() const { return m_categorySearch; }
    void setCategorySearch(const QString &text);
    LoadFailure *articlesFailure() const { return m_articlesFailure; }
    LoadFailure *gamesFailure() const { return m_gamesFailure; }
    LoadFailure *gameReviewsFailure() const { return m_gameReviewsFailure; }
    LoadFailure *hardwareReviewsFailure() const { return m_hardwareReviewsFailure; }
    LoadFailure *eventsFailure() const { return m_eventsFailure; }

    /// Restarts every load in one state change; completes when the five content loads (articles,
    /// games, both review lists, events) have settled, whatever their outcome. The categories reload
    /// without being waited for.
    QCoro::Task<> reload();
    /// reload() for the view (pull-to-refresh).
    Q_INVOKABLE void refresh();

    /// Pushes the article page of an Article (one QVariant).
    Q_INVOKABLE void openArticle(const QVariant &article);
    /// Pushes the game page of a Game (one QVariant).
    Q_INVOKABLE void openGame(const QVariant &game);
    /// Opens the event's page in the system's browser, only for an http or https permalink.
    Q_INVOKABLE void openEvent(int row);
    Q_INVOKABLE void openLatestNews();
    /// The drawer's category tap, once the view has closed the drawer: after one turn of the event
    /// loop, pushes the category's list if the home page is still there.
    Q_INVOKABLE void openCategoryArticles(double categoryId, const QString &name);
    /// The same, completing once the page is pushed and closed again (or at once when the home page
    /// is gone).
    QCoro::Task<> openCategoryArticlesFlow(qint64 categoryId, QString name);

    CommunityNotificationsFlow *notifications() const { return m_notifications; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void articlesChanged();
    void gamesChanged();
    void reviewsChanged();
    void eventsChanged();
    void categoriesChanged();
    void categorySearchChanged();
    /// The loads were started (at creation and by each refresh): the page's other readers of the
    /// site follow (the notifications badge).
    void loadsStarted();

private:
    QCoro::Task<> loadArticles(quint64 generation);
    QCoro::Task<> loadGames(quint64 generation);
    QCoro::Task<> loadReviews(quint64 generation);
    QCoro::Task<> loadEvents(quint64 generation);
    QCoro::Task<> loadCategories(quint64 generation);
    /// The sign-in the failed loads waited for: the first to hear of it reloads them all.
    void reloadAfterSignIn();

    WpApiService m_api;
    quint64 m_generation = 0;
    bool m_started = false;

    LoadState::Value m_articlesStatus = LoadState::Loading;
    QString m_articlesError;
    int m_articleCount = 0;
    ArticleListModel *m_hero;
    ArticleListModel *m_grid;
    LoadState::Value m_gamesStatus = LoadState::Loading;
    HomeGamesModel *m_popularGames;
    HomeGamesModel *m_upcoming;
    LoadState::Value m_gameReviewsStatus = LoadState::Loading;
    ArticleListModel *m_gameReviews;
    LoadState::Value m_hardwareReviewsStatus = LoadState::Loading;
    ArticleListModel *m_hardwareReviews;
    LoadState::Value m_eventsStatus = LoadState::Loading;
    GeekEventListModel *m_events;
    bool m_categoriesLoading = true;
    HomeCategoriesModel *m_categories;
    CommunityNotificationsFlow *m_notifications;
    QString m_categorySearch;
    LoadFailure *m_articlesFailure;
    LoadFailure *m_gamesFailure;
    LoadFailure *m_gameReviewsFailure;
    LoadFailure *m_hardwareReviewsFailure;
    LoadFailure *m_eventsFailure;
};
