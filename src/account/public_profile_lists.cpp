/*
 * Turns the posts and games of a public profile into rows for QML. A post goes through
 * ProfilePostView::of on each data() call, while a game is read straight from its record. setPosts
 * and setGames hand the old and new lists to applyRows with a key for each record, then emit
 * countChanged if the size differs.
 */
#include "account/public_profile_lists.h"

#include "utils/video_link_utils.h"

ProfilePostView ProfilePostView::of(const CommunityPostRecord &post) {
    ProfilePostView view;
    const QString html = post.contentHtml();
    // Blank text counts as none, so "  " leaves html empty; other text is kept untrimmed.
    if (!html.trimmed().isEmpty())
        view.html = html;
    view.imageUrl = post.imageUrl();
    // A link that is not recognised as YouTube gives an empty id, and the thumbnail then stays
    // empty too.
    view.videoId = youtubeVideoId(post.videoUrl().trimmed()).value_or(QString());
    if (!view.videoId.isEmpty())
        view.videoThumbnail = youtubeThumbnailUrl(view.videoId);
    view.likesLine = post.likesText() + QStringLiteral(" j'aime");
    return view;
}

int ProfilePostListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_posts.size());
}

QVariant ProfilePostListModel::data(const QModelIndex &index, int role) const {
    // Rejects an invalid or out-of-range index before its row is used to index m_posts.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Built afresh for each role asked, so no derived value can go stale when setPosts changes the
    // records.
    const ProfilePostView view = ProfilePostView::of(m_posts[index.row()]);
    switch (role) {
    case HtmlRole:
        return view.html;
    case ImageUrlRole:
        return view.imageUrl;
    case VideoIdRole:
        return view.videoId;
    case VideoThumbnailRole:
        return view.videoThumbnail;
    case LikesLineRole:
        return view.likesLine;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfilePostListModel::roleNames() const {
    return {{HtmlRole, "html"},
            {ImageUrlRole, "imageUrl"},
            {VideoIdRole, "videoId"},
            {VideoThumbnailRole, "videoThumbnail"},
            {LikesLineRole, "likesLine"}};
}

void ProfilePostListModel::setPosts(const QList<CommunityPostRecord> &posts) {
    const qsizetype before = m_posts.size();
    applyRows(m_posts, posts, [](const CommunityPostRecord &post) { return post.postId(); });
    // Replacing one post by another keeps the size, so count's bindings are not woken.
    if (m_posts.size() != before)
        emit countChanged();
}

int ProfileGameListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_games.size());
}

QVariant ProfileGameListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PublicProfileRecord::Game &game = m_games[index.row()];
    switch (role) {
    case NameRole:
        return game.name.isEmpty() ? QStringLiteral("Jeu") : game.name;
    case ImageUrlRole:
        return game.imageUrl;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileGameListModel::roleNames() const {
    return {{NameRole, "name"}, {ImageUrlRole, "imageUrl"}};
}

void ProfileGameListModel::setGames(const QList<PublicProfileRecord::Game> &games) {
    const qsizetype before = m_games.size();
    // The key is the raw name, not the "Jeu" that data() shows for an empty one.
    applyRows(m_games, games, [](const PublicProfileRecord::Game &game) { return game.name; });
    if (m_games.size() != before)
        emit countChanged();
}
