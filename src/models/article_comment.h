#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

/// One WordPress comment of a post.
struct ArticleComment {
    qint64 id = 0;
    qint64 parent = 0; ///< 0 for a top-level comment
    QString authorName;
    QString avatarUrl; ///< as the site gives it, not remapped
    QString date;      ///< as received
    QString content;   ///< without HTML

    /// Reads a comment of `/wp/v2/comments`. Throws AppError when `id` or `parent` is not a number or
    /// `content` is not an object.
    static ArticleComment fromJson(const QJsonObject &json);
};

/// A comment with its replies.
struct CommentThread {
    CommentThread() = default;
    CommentThread(ArticleComment comment, QList<CommentThread> children = {});
    CommentThread(const CommentThread &) = default;
    CommentThread(CommentThread &&) noexcept = default;
    CommentThread &operator=(const CommentThread &) = default;
    CommentThread &operator=(CommentThread &&) noexcept = default;
    /// Takes the tree apart level by level: a chain of replies tens of thousands deep would exhaust
    /// the call stack if each thread destroyed its replies itself.
    ~CommentThread();

    ArticleComment comment;
    QList<CommentThread> children; ///< the replies, oldest first

    /// The top-level threads of a post's comments: replies grouped under their parent and ordered by
    /// date text. A reply whose parent is not in the list is left out with its own replies. Each
    /// comment is placed once at most, so an id below 1 or a loop of parents cannot recurse.
    static QList<CommentThread> buildTree(const QList<ArticleComment> &comments);
};
