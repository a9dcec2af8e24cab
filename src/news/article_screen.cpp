#include "news/article_screen.h"

#include "widgets/app_navigator.h"

#include <QVariant>

QUrl ArticleScreen::page() {
    return AppNavigator::page(QStringLiteral("News"), QStringLiteral("ArticleScreen"));
}

QCoro::Task<> ArticleScreen::open(QObject *context, Article article) {
    Q_UNUSED(context);
    // A named map: GCC 12 mishandles a braced argument inside co_await.
    QVariantMap properties{{QStringLiteral("article"), QVariant::fromValue(article)}};
    co_await AppNavigator::instance().pushAndWait(page(), std::move(properties));
}
