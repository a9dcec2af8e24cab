/*
 * Loads the site's games, keeps them as rows for a QML list and opens a game's page on a tap.
 * refresh() starts refreshFlow(), which fetches through a WpApiService, hands the rows to
 * GamesListModel and ends on Ready, Empty or Failed. Loads may overlap, so each takes a number
 * from m_generation and only the newest one applies its result. The old rows stay during a load,
 * but a failed one empties the list.
 */
#include "news/games/games_screen_state.h"

#include "models/game_rules.h"
#include "news/games/game_detail_screen.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"

#include <QPointer>
#include <optional>

int GamesListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_games.size());
}

QVariant GamesListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Game &game = m_games.at(index.row());
    switch (role) {
    case GameIdRole:
        return double(game.id);
    case NameRole:
        return game.name;
    case ReleaseLineRole:
        return GameRules::cardReleaseLine(game.releaseDate);
    case ImageUrlRole:
        return game.imageUrl.value_or(QString());
    case GenresRole:
        return QStringList(game.genres.mid(0, GameRules::kCardGenres));
    case ArticleCountRole:
        return GameRules::cardArticleCount(game.articleCount);
    default:
        return {};
    }
}

QHash<int, QByteArray> GamesListModel::roleNames() const {
    return {{GameIdRole, "gameId"},     {NameRole, "name"},     {ReleaseLineRole, "releaseLine"},
            {ImageUrlRole, "imageUrl"}, {GenresRole, "genres"}, {ArticleCountRole, "articleCount"}};
}

void GamesListModel::setGames(QList<Game> games) {
    applyRows(m_games, games, [](const Game &game) { return game.id; });
}

GamesScreenState::GamesScreenState(QObject *parent)
    : QObject(parent), m_api(new SiteApi(this)), m_games(new GamesListModel(this)),
      m_failure(new LoadFailure([this] { refresh(); }, this)) {}

void GamesScreenState::componentComplete() {
    if (m_started)
        return;
    m_started = true;
    refresh();
}

void GamesScreenState::setStatus(LoadState::Value status, const QString &failure) {
    // Both fields share statusChanged, so both are written before it is emitted; the default empty
    // text clears an older message.
    m_status = status;
    m_failureText = failure;
    emit statusChanged();
}

void GamesScreenState::refresh() {
    refreshFlow();
}

QCoro::Task<> GamesScreenState::refreshFlow() {
    QPointer<GamesScreenState> self(this);
    const int generation = ++m_generation;
    // Set here as well as in componentComplete(), so a refresh made before the page completes is
    // not followed by a second first load.
    m_started = true;
    setStatus(LoadState::Loading);
    const WpApiService api = m_api->service();
    std::optional<QList<Game>> games;
    QString failure;
    std::exception_ptr refused;
    try {
        games = co_await api.fetchGames();
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
        refused = std::current_exception();
    }
    // self is tested first because m_generation lives in the object. If the first two refreshes
    // overlap, the older holds 1 while the member is 2, so its reply is dropped.
    if (!self || generation != m_generation)
        co_return; // the page is gone, or a newer load took over
    if (!games) {
        m_failure->set(refused);
        m_games->setGames({});
        setStatus(LoadState::Failed, QStringLiteral("Impossible de charger les jeux.\n") + failure);
        co_return;
    }
    // Read before the move below, after which the list's content can't be relied on.
    const bool empty = games->isEmpty();
    m_failure->clear();
    m_games->setGames(std::move(*games));
    setStatus(empty ? LoadState::Empty : LoadState::Ready);
}

void GamesScreenState::openGame(int row) {
    if (row < 0 || row >= m_games->games().size())
        return;
    GameDetailScreen::open(m_games->games().at(row));
}
