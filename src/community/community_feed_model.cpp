/*
 * Serves the feed's posts to QML as a list with a single role, converting each record to its card
 * parts once in setPosts() rather than on every read.
 */
#include "community/community_feed_model.h"

CommunityFeedModel::CommunityFeedModel(QObject *parent) : QAbstractListModel(parent) {}

int CommunityFeedModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_posts.size());
}

QVariant CommunityFeedModel::data(const QModelIndex &index, int role) const {
    // Rejects rows out of range, so the list access below stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != PostRole)
        return {};
    return QVariant::fromValue(m_posts[index.row()]);
}

QHash<int, QByteArray> CommunityFeedModel::roleNames() const {
    return {{PostRole, "post"}};
}

void CommunityFeedModel::setPosts(const QList<CommunityPostRecord> &posts) {
    if (posts.isEmpty() && m_posts.isEmpty())
        return;
    QList<CommunityPostParts> parts;
    parts.reserve(posts.size());
    for (const CommunityPostRecord &post : posts)
        parts.append(CommunityPostParts::of(post));
    // Compared before the move below, which empties `parts`.
    const bool countChanges = parts.size() != m_posts.size();
    // A reload shows the spinner in place of the list, so the list is built afresh anyway.
    beginResetModel();
    // Replaced between the begin and end calls, as a model reset requires.
    m_posts = std::move(parts);
    endResetModel();
    if (countChanges)
        emit countChanged();
}
