/*
 * Serves articles as rows for QML views and opens the page of a chosen one. setArticles() compares
 * the old and new lists position by position through sameRow(), so equal rows are left alone.
 * data() works out the display values from the stored record on request. get() and openArticle()
 * take a bare row number and check its range themselves.
 */
#include "news/home/article_list_model.h"

#include "models/article_rules.h"
#include "models/home_rules.h"
#include "utils/content_rules.h"
#include "widgets/app_pages.h"

namespace {

// Rows compare by what the views show and by the site's record.
bool sameRow(const Article &a, const Article &b) {
    // A field read by a role in data() has to be compared here, since a row judged equal is not
    // reported as changed and its view would keep the old value.
    return a.id == b.id && a.raw == b.raw && a.title == b.title && a.excerpt == b.excerpt &&
           a.content == b.content && a.date == b.date && a.imageUrl == b.imageUrl &&
           a.postType == b.postType && a.categoryName == b.categoryName && a.reviewRating == b.reviewRating &&
           a.reviewVerdict == b.reviewVerdict && a.commentCount == b.commentCount &&
           a.isProtected == b.isProtected;
}

} // namespace

int ArticleListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_articles.size());
}

QVariant ArticleListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_articles.size())
        return {};
    const Article &a = m_articles[index.row()];
    switch (role) {
    case ArticleRole:
        return QVariant::fromValue(a);
    case IdRole:
        // Passed as a double, the number type of QML's JavaScript, which holds whole ids exactly
        // up to 2^53.
        return double(a.id);
    case TitleRole:
        return a.title;
    case ExcerptRole:
        return a.isProtected ? ArticleRules::protectedText() : a.excerpt.trimmed();
    case ImageUrlRole:
        return a.imageUrl.value_or(QString()).trimmed();
    case DateTextRole:
        return ContentRules::listDateLabel(a.date);
    case CommentCountRole:
        // -1: the site sends no count, and none is shown.
        return a.commentCount ? qMax<qint64>(*a.commentCount, 0) : qint64(-1);
    case HasRatingRole:
        return a.reviewRating.has_value();
    case RatingRole:
        // An unrated article also reads 0 here, so HasRatingRole is what tells it apart from a
        // rating of 0.
        return a.reviewRating.value_or(0);
    case HeroLabelRole:
        return HomeRules::heroLabel(a, index.row());
    case TeaserRole:
        return a.isProtected ? ArticleRules::protectedText() : ArticleRules::reviewTeaser(a);
    default:
        return {};
    }
}

QHash<int, QByteArray> ArticleListModel::roleNames() const {
    return {{ArticleRole, "article"},           {IdRole, "articleId"},        {TitleRole, "title"},
            {ExcerptRole, "excerpt"},           {ImageUrlRole, "imageUrl"},   {DateTextRole, "dateText"},
            {CommentCountRole, "commentCount"}, {HasRatingRole, "hasRating"}, {RatingRole, "rating"},
            {HeroLabelRole, "heroLabel"},       {TeaserRole, "teaser"}};
}

void ArticleListModel::setArticles(QList<Article> articles) {
    // Taken before the rows are applied, as m_articles then has the new length; the signal comes
    // afterwards so that its listeners read the new count. Replacing 20 articles with 20 others
    // emits no countChanged.
    const bool countChanges = articles.size() != m_articles.size();
    applyRowsInPlace(m_articles, articles, sameRow);
    if (countChanges)
        emit countChanged();
}

QVariant ArticleListModel::get(int row) const {
    if (row < 0 || row >= m_articles.size())
        return {};
    return QVariant::fromValue(m_articles[row]);
}

void ArticleListModel::openArticle(int row) const {
    if (row < 0 || row >= m_articles.size())
        return;
    AppPages::article(m_articles[row]);
}
