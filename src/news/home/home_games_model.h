#pragma once

#include "models/game.h"
#include "models/keyed_list_model.h"

#include <QList>
#include <QQmlEngine>

/// Games as the home page's rows show them. Roles: `game` (the Game as one QVariant), `name`,
/// `imageUrl` (trimmed), `releaseLabel` ("14/03/2026", empty when the date does not parse),
/// `platformsText` (the first two platforms joined by " · ").
class HomeGamesModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the home page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { GameRole = Qt::UserRole + 1, NameRole, ImageUrlRole, ReleaseLabelRole, PlatformsTextRole };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_games.size()); }
    const QList<Game> &games() const { return m_games; }
    void setGames(QList<Game> games);

signals:
    void countChanged();

private:
    QList<Game> m_games;
};
