/*
 * Loads one game by the id of the record the opener gave, then derives from the loaded record the
 * texts and rows the page shows. componentComplete starts the load, which ends in either Ready or
 * Failed and announces both with the single signal `loaded`. The getters compute their lists
 * afresh at each call from m_game, which keeps its default value until a load succeeds.
 */
#include "news/games/game_detail_screen_state.h"

#include "models/game_rules.h"
#include "services/wp_api_service.h"
#include "utils/app_error.h"
#include "utils/html_text.h"
#include "utils/json_utils.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"

#include <QPointer>
#include <optional>

GameDetailScreenState::GameDetailScreenState(QObject *parent) : QObject(parent), m_api(new SiteApi(this)) {}

// A QVariant that holds no Game gives a default-constructed one, and the load then asks for that
// record's id.
void GameDetailScreenState::setGame(const QVariant &game) {
    if (m_started)
        return; // the opener's record is given once
    m_opener = game.value<Game>();
    emit gameChanged();
}

// The load waits for this call because QML sets the properties after construction: in the
// constructor the id would not be known yet.
void GameDetailScreenState::componentComplete() {
    if (m_started)
        return;
    // Set before load(), which runs at once up to its first suspension; from here on setGame is
    // ignored.
    m_started = true;
    load();
}

QCoro::Task<> GameDetailScreenState::load() {
    QPointer<GameDetailScreenState> self(this);
    const WpApiService api = m_api->service();
    const qint64 id = m_opener.id;
    std::optional<Game> game;
    QString failure;
    try {
        game = co_await api.fetchGameById(id);
    } catch (const std::exception &error) {
        failure = errorDisplay(error);
    }
    // The page may have been closed during the request, so no member is touched before this test.
    if (!self)
        co_return;
    if (game) {
        m_game = std::move(*game);
        m_status = LoadState::Ready;
    } else {
        m_status = LoadState::Failed;
        m_failureText = QStringLiteral("Impossible de charger ce jeu.\n") + failure;
    }
    // Comes after the record, the status and the text are in place, since the bindings read them
    // again on this signal.
    emit loaded();
}

QString GameDetailScreenState::releaseLine() const {
    return GameRules::heroReleaseLine(m_game.releaseDate);
}

bool GameDetailScreenState::hasPegi() const {
    return GameRules::hasPegi(m_game);
}

QVariantList GameDetailScreenState::metaRows() const {
    QVariantList rows;
    for (const GameRules::MetaRow &row : GameRules::metaRows(m_game))
        rows.append(QVariantMap{{QStringLiteral("icon"), row.icon},
                                {QStringLiteral("label"), row.label},
                                {QStringLiteral("text"), row.text},
                                {QStringLiteral("chips"), row.chips}});
    return rows;
}

QString GameDetailScreenState::readerSummary() const {
    return GameRules::readerSummary(m_game.readerReviewsCount, m_game.readerReviewsAverage);
}

QVariantList GameDetailScreenState::latestReviews() const {
    QVariantList reviews;
    for (const QJsonObject &json : m_game.latestUserReviews) {
        const GameRules::ReaderReview review = GameRules::readReaderReview(json);
        // The game page reads the excerpt only.
        const QString excerpt = Json::text(json.value(QStringLiteral("excerpt"))).trimmed();
        reviews.append(QVariantMap{{QStringLiteral("title"), GameRules::reviewTitle(review)},
                                   {QStringLiteral("ratingText"), GameRules::reviewRatingText(review)},
                                   {QStringLiteral("author"), review.author},
                                   {QStringLiteral("excerpt"), excerpt}});
    }
    return reviews;
}

QVariantList GameDetailScreenState::related() const {
    QVariantList articles;
    // No preview is skipped, so a row's position here is also its index in latestArticles, which
    // openRelated relies on. Filtering rows here would open the wrong article.
    for (const GameArticlePreview &preview : m_game.latestArticles)
        articles.append(QVariantMap{{QStringLiteral("title"), HtmlText::strip(preview.title)},
                                    {QStringLiteral("excerpt"), HtmlText::strip(preview.excerpt)},
                                    {QStringLiteral("imageUrl"), preview.imageUrl.value_or(QString())}});
    return articles;
}

// With three previews the indexes 0 to 2 are accepted; anything else does nothing.
void GameDetailScreenState::openRelated(int index) {
    if (index < 0 || index >= m_game.latestArticles.size())
        return;
    AppPages::article(GameRules::articleFromPreview(m_game.latestArticles.at(index)));
}

// Before Ready, m_game is not the loaded game, and its id and name would open the wrong list. The
// id travels as a double because QML numbers are doubles.
void GameDetailScreenState::openAllReviews() {
    if (m_status != LoadState::Ready)
        return;
    AppNavigator::instance().push(
        AppNavigator::page(QStringLiteral("News"), QStringLiteral("GameReaderReviewsScreen")),
        {{QStringLiteral("gameId"), double(m_game.id)}, {QStringLiteral("gameName"), m_game.name}});
}
