#pragma once

#include "models/keyed_list_model.h"
#include "models/private_message.h"

#include <QList>
#include <QQmlEngine>

/// The messages of one private conversation, top to bottom in the site's order. A new list is
/// applied by difference on the messages' ids, so the silent refresh that finds one new message
/// only appends that bubble and one that finds nothing new redraws nothing.
class PrivateMessageListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PrivateConversationScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// A bubble's widest, as a share of the window's width (not the pane's): 0.78 on a page, 0.55 in
    /// the split view.
    Q_PROPERTY(qreal bubbleWidthFactor READ bubbleWidthFactor NOTIFY bubbleWidthFactorChanged)
    /// The media take the compact width of the split view.
    Q_PROPERTY(bool compactMedia READ compactMedia NOTIFY bubbleWidthFactorChanged)
public:
    enum Role {
        MineRole = Qt::UserRole + 1, ///< is_mine exactly true: the member's own message
        ContentRole,
        SubjectRole,       ///< the subject to show: "" when empty or the default "Message privé"
        FromMessengerRole, ///< client exactly "messenger": the bubble gets the messenger badge
        GifUrlRole,
        ImageUrlRole,
        VideoUrlRole,
    };
    Q_ENUM(Role)

    explicit PrivateMessageListModel(QObject *parent = nullptr) : KeyedListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<PrivateMessage> &messages() const { return m_rows; }
    /// Shows `messages` in their order, changing only the rows that differ.
    void replace(const QList<PrivateMessage> &messages);
    qreal bubbleWidthFactor() const { return m_bubbleWidthFactor; }
    void setBubbleWidthFactor(qreal factor);
    bool compactMedia() const { return m_compactMedia; }
    void setCompactMedia(bool compact);

signals:
    void countChanged();
    void bubbleWidthFactorChanged();

private:
    QList<PrivateMessage> m_rows;
    qreal m_bubbleWidthFactor = 0.78;
    bool m_compactMedia = false;
};
