#pragma once

#include "models/article.h"
#include "models/keyed_list_model.h"

#include <QList>
#include <QQmlEngine>

/// A list of articles for the home page's views and the news lists. Rows are kept by position: a
/// new list of the same length only reports the rows that changed (the views keep their place, and
/// a slide's label, which depends on its position, stays right), a longer or shorter one inserts or
/// removes at the end.
///
/// Roles: `article` (the Article as one QVariant, for the pages it opens), `articleId`, `title`,
/// `excerpt` (trimmed), `imageUrl` (trimmed), `dateText` (the lists' date label, "05/03/2024"),
/// `commentCount` (0 when negative, -1 when the site sends none), `hasRating`, `rating`, `heroLabel` (the
/// slide's label pill at that position), `teaser` (the review cards' teaser).
class ArticleListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ArticleRole = Qt::UserRole + 1,
        IdRole,
        TitleRole,
        ExcerptRole,
        ImageUrlRole,
        DateTextRole,
        CommentCountRole,
        HasRatingRole,
        RatingRole,
        HeroLabelRole,
        TeaserRole
    };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_articles.size()); }
    const QList<Article> &articles() const { return m_articles; }
    void setArticles(QList<Article> articles);

    /// The article of a row as one QVariant (invalid out of range).
    Q_INVOKABLE QVariant get(int row) const;
    /// Pushes the article page of that row's article (the review cards open it themselves).
    Q_INVOKABLE void openArticle(int row) const;

signals:
    void countChanged();

private:
    QList<Article> m_articles;
};
