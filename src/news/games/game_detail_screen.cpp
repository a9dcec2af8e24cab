#include "news/games/game_detail_screen.h"

#include "widgets/app_navigator.h"

#include <QVariant>

QUrl GameDetailScreen::page() {
    return AppNavigator::page(QStringLiteral("News"), QStringLiteral("GameDetailScreen"));
}

QCoro::Task<> GameDetailScreen::open(Game game) {
    // A named map: GCC 12 mishandles a braced argument inside co_await.
    QVariantMap properties{{QStringLiteral("game"), QVariant::fromValue(game)}};
    co_await AppNavigator::instance().pushAndWait(page(), std::move(properties));
}
