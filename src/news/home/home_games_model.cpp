/*
 * Serves games to QML as rows for the home page, with labels derived from the stored Game on
 * request. setGames() merges a new list into m_games by game id, and data() reads from there.
 */
#include "news/home/home_games_model.h"

#include "utils/content_rules.h"

int HomeGamesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_games.size());
}

QVariant HomeGamesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_games.size())
        return {};
    const Game &g = m_games[index.row()];
    switch (role) {
    case GameRole:
        return QVariant::fromValue(g);
    case NameRole:
        return g.name;
    case ImageUrlRole:
        return g.imageUrl.value_or(QString()).trimmed();
    case ReleaseLabelRole:
        return ContentRules::releaseDateLabel(g.releaseDate);
    case PlatformsTextRole:
        // mid() stops at the end of a short list: platforms A, B and C give "A · B", A alone gives
        // "A" with no separator, and an empty list gives an empty text.
        return g.platforms.mid(0, 2).join(QStringLiteral(" · "));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeGamesModel::roleNames() const {
    return {{GameRole, "game"},
            {NameRole, "name"},
            {ImageUrlRole, "imageUrl"},
            {ReleaseLabelRole, "releaseLabel"},
            {PlatformsTextRole, "platformsText"}};
}

void HomeGamesModel::setGames(QList<Game> games) {
    // Compared before applyRows() changes m_games, since afterwards the old length is gone.
    const bool countChanges = games.size() != m_games.size();
    applyRows(m_games, games, [](const Game &row) { return row.id; });
    if (countChanges)
        emit countChanged();
}
