#pragma once

#include "models/article_comment.h"
#include "models/keyed_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

/// An article's discussion as one flat list for the comments panel, which lays it out as a column
/// (no scroll of its own): every comment of the reply tree (CommentThread::buildTree) in reading
/// order, each with its depth and the space below it. A tile of the discussion is a comment with all
/// its replies and has 14 px below it; since replies sit inside their parent's tile, the row that
/// ends several tiles carries all their gaps.
class CommentThreadModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the comments panel's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        CommentIdRole = Qt::UserRole + 1,
        AuthorNameRole,
        AvatarUrlRole, ///< remapped to the configured origin
        DateRole,      ///< as received
        ContentRole,
        DepthRole,     ///< 0 for a top-level comment
        BottomGapRole, ///< 14 px for each tile that ends with this row
    };
    Q_ENUM(Role)

    struct Row {
        ArticleComment comment;
        int depth = 0;
        int closes = 0; ///< tiles that end with this row

        bool operator==(const Row &other) const;
    };

    /// Space below each tile of the discussion.
    static constexpr int kTileGap = 14;
    /// A reply's bubble keeps at least this width; deeper replies stop moving right.
    static constexpr qreal kMinBubbleWidth = 200;

    explicit CommentThreadModel(QObject *parent = nullptr);

    /// Builds the reply tree of a post's comments and shows it by difference: the same discussion
    /// again changes nothing, and comments added (a further page) insert their rows among those shown.
    void setComments(const QList<ArticleComment> &comments);
    const QList<Row> &rows() const { return m_rows; }

    /// The rows of a reply tree, in reading order (walked without recursion, so a chain of replies
    /// of any length is safe).
    static QList<Row> flatten(const QList<CommentThread> &forest);
    /// How far from the panel's left edge a comment of that depth starts: 18 px × min(level, 4) more
    /// for each level (18, 54, 108, 180, then 72 px a level), but never so far that its bubble, beside
    /// the 40 px avatar and its 12 px gap, would be narrower than 200 px in a panel that wide: from
    /// there on, deeper replies stand at the last level that still leaves that width.
    Q_INVOKABLE static qreal leftInset(int depth, qreal panelWidth);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
