#pragma once

#include "models/community_post_record.h"
#include "models/keyed_list_model.h"
#include "models/public_profile_record.h"

#include <QQmlEngine>

/// What one post of the profile's Posts tab shows.
struct ProfilePostView {
    QString html;           ///< empty: no text
    QString imageUrl;       ///< the remapped thumbnail, else the remapped outside image; empty: none
    QString videoId;        ///< a recognised YouTube video; empty: none
    QString videoThumbnail; ///< the video's still image; empty without a video
    QString likesLine;      ///< "<likes> j'aime"

    static ProfilePostView of(const CommunityPostRecord &post);
};

/// The member's posts on his public profile, in the site's order, kept by the post's id.
/// Roles: `html`, `imageUrl`, `videoId`, `videoThumbnail`, `likesLine` (ProfilePostView).
class ProfilePostListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by PublicProfileScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { HtmlRole = Qt::UserRole + 1, ImageUrlRole, VideoIdRole, VideoThumbnailRole, LikesLineRole };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_posts.size()); }
    const QList<CommunityPostRecord> &posts() const { return m_posts; }
    /// Turns the shown posts into these by difference: the unchanged ones keep their cards.
    void setPosts(const QList<CommunityPostRecord> &posts);

signals:
    void countChanged();

private:
    QList<CommunityPostRecord> m_posts;
};

/// The games of a profile's Collection or Hype tab, in the site's order, kept by name.
/// Roles: `name` ("Jeu" for a game without one), `imageUrl`.
class ProfileGameListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by PublicProfileScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, ImageUrlRole };

    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_games.size()); }
    const QList<PublicProfileRecord::Game> &games() const { return m_games; }
    void setGames(const QList<PublicProfileRecord::Game> &games);

signals:
    void countChanged();

private:
    QList<PublicProfileRecord::Game> m_games;
};
