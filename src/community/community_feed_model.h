#pragma once

#include "community/community_post_parts.h"
#include "models/community_post_record.h"

#include <QAbstractListModel>
#include <QQmlEngine>

/// The posts of the community feed, in the site's order, one card each. Role `post`: what the
/// card shows (communityPostParts).
class CommunityFeedModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by CommunityFeedState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { PostRole = Qt::UserRole + 1 };

    explicit CommunityFeedModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_posts.size()); }

    /// Shows these posts in place of the ones shown.
    void setPosts(const QList<CommunityPostRecord> &posts);
    void clear() { setPosts({}); }

signals:
    void countChanged();

private:
    QList<CommunityPostParts> m_posts;
};
