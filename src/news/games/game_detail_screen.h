#pragma once

#include "models/game.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

/// Opens a game's page.
class GameDetailScreen {
public:
    /// The page that shows a game (a QML file of the News module).
    static QUrl page();
    /// Pushes the page of `game` (only its id counts: the page loads the game again) and completes
    /// when the page has closed.
    static QCoro::Task<> open(Game game);
};
