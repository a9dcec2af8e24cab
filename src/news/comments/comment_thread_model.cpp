/*
 * Shows a post's comments as rows of a discussion: the comments become a reply tree, the tree a
 * list in reading order, and that list is merged into the rows already shown. Depth and the number
 * of tiles a row closes are fixed while flattening. The inset also depends on the panel's width,
 * so it is calculated apart, without touching the rows.
 */
#include "news/comments/comment_thread_model.h"

#include "utils/site_origin.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

/// The inset a level adds to its parent's: 18 px × min(depth, 4).
qreal stepAt(int depth) {
    // Levels 1 to 5 add 18, 36, 54, 72 and 72 px.
    return 18.0 * std::min(depth, 4);
}

} // namespace

// Covers the fields data() gives out; a field shown by a new role belongs here too, or a row
// changed only in it would compare equal.
bool CommentThreadModel::Row::operator==(const Row &other) const {
    const ArticleComment &x = comment;
    const ArticleComment &y = other.comment;
    return depth == other.depth && closes == other.closes && x.id == y.id && x.parent == y.parent &&
           x.authorName == y.authorName && x.avatarUrl == y.avatarUrl && x.date == y.date &&
           x.content == y.content;
}

CommentThreadModel::CommentThreadModel(QObject *parent) : KeyedListModel(parent) {}

QList<CommentThreadModel::Row> CommentThreadModel::flatten(const QList<CommentThread> &forest) {
    QList<Row> rows;
    // Threads still to visit, the last to come first.
    std::vector<std::pair<const CommentThread *, int>> pending;
    // Pushed in reverse because the stack is taken from its back: the first thread comes out
    // first.
    for (auto it = forest.crbegin(); it != forest.crend(); ++it)
        pending.emplace_back(&*it, 0);
    while (!pending.empty()) {
        // A copy of the pair, as the pop and the pushes below would leave a reference dangling.
        const auto [thread, depth] = pending.back();
        pending.pop_back();
        rows.append({thread->comment, depth, 0});
        // Replies land above the thread's next sibling, so the whole subtree comes out before it.
        for (auto it = thread->children.crbegin(); it != thread->children.crend(); ++it)
            pending.emplace_back(&*it, depth + 1);
    }
    // A row closes its own tile unless a reply follows it, and every tile it was the last one of.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Depths 0, 1, 2, 0 give closes 0, 0, 3, 1: the third row ends its own tile and both
        // parents' tiles. The last row counts as followed by depth 0, which closes all its tiles.
        const int next = i + 1 < rows.size() ? rows[i + 1].depth : 0;
        rows[i].closes = rows[i].depth - next + 1;
    }
    return rows;
}

qreal CommentThreadModel::leftInset(int depth, qreal panelWidth) {
    const qreal room = panelWidth - 40 - 12 - kMinBubbleWidth;
    qreal inset = 0;
    for (int level = 1; level <= depth; ++level) {
        const qreal next = inset + stepAt(level);
        // In a 360 px panel the room is 108, so depth 3 just fits at 108 and depth 4, needing 180,
        // stays there too. With less than 18 px of room, even negative, the inset remains 0.
        if (next > room)
            break;
        inset = next;
    }
    return inset;
}

void CommentThreadModel::setComments(const QList<ArticleComment> &comments) {
    QList<Row> rows = flatten(CommentThread::buildTree(comments));
    // Done before the merge, because the rows shown already hold remapped addresses.
    for (Row &row : rows)
        row.comment.avatarUrl = SiteOrigin::remapMediaUrl(row.comment.avatarUrl);
    const qsizetype before = m_rows.size();
    applyRows(m_rows, rows, [](const Row &row) { return row.comment.id; });
    if (m_rows.size() != before)
        emit countChanged();
}

int CommentThreadModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommentThreadModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case CommentIdRole:
        // A double, as QML numbers are; ids are exact up to 2^53.
        return double(row.comment.id);
    case AuthorNameRole:
        return row.comment.authorName;
    case AvatarUrlRole:
        return row.comment.avatarUrl;
    case DateRole:
        return row.comment.date;
    case ContentRole:
        return row.comment.content;
    case DepthRole:
        return row.depth;
    case BottomGapRole:
        // A row closing no tile gets 0, one closing three gets 42 px.
        return row.closes * kTileGap;
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentThreadModel::roleNames() const {
    return {
        {CommentIdRole, "commentId"}, {AuthorNameRole, "authorName"}, {AvatarUrlRole, "avatarUrl"},
        {DateRole, "date"},           {ContentRole, "content"},       {DepthRole, "depth"},
        {BottomGapRole, "bottomGap"},
    };
}
