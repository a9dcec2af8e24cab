#pragma once

#include "models/article.h"

#include <QCoroTask>
#include <QObject>

/// Opens news posts and reviews as the article page.
class ArticleScreen {
public:
    /// The page that shows an article (a QML file of the News module).
    static QUrl page();
    /// Pushes the article page of `article` (the opener's record: the page fetches the full article,
    /// shows this one in its place when the fetch fails, and lays it out as a review when its
    /// `postType` is "review") and completes when the page has closed. `context` is the calling view.
    static QCoro::Task<> open(QObject *context, Article article);
};
