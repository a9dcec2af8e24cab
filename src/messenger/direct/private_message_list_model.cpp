/*
 * Serves one conversation's messages to the view by role and swaps in new lists through
 * applyRows(), keyed by message id. It also carries two layout values that the owning screen sets.
 */
#include "messenger/direct/private_message_list_model.h"

QVariant PrivateMessageListModel::data(const QModelIndex &index, int role) const {
    // at() needs a row inside the list, so the index is checked before it is used.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PrivateMessage &message = m_rows.at(index.row());
    switch (role) {
    case MineRole:
        return message.mine;
    case Qt::DisplayRole:
    case ContentRole:
        return message.content;
    case SubjectRole:
        return message.shownSubject();
    case FromMessengerRole:
        return message.fromMessenger;
    case GifUrlRole:
        return message.gifUrl;
    case ImageUrlRole:
        return message.imageUrl;
    case VideoUrlRole:
        return message.videoUrl;
    default:
        return {};
    }
}

QHash<int, QByteArray> PrivateMessageListModel::roleNames() const {
    return {{MineRole, "mine"},        {ContentRole, "content"},
            {SubjectRole, "subject"},  {FromMessengerRole, "fromMessenger"},
            {GifUrlRole, "gifUrl"},    {ImageUrlRole, "imageUrl"},
            {VideoUrlRole, "videoUrl"}};
}

void PrivateMessageListModel::replace(const QList<PrivateMessage> &messages) {
    const int before = count();
    // A site that numbers no message gives every row the key 0: the n-th row stays the n-th, and the
    // list is then matched place by place.
    applyRows(m_rows, messages, [](const PrivateMessage &message) { return message.id; });
    // Replacing 20 messages with 20 others emits no countChanged, even if their contents differ.
    if (count() != before)
        emit countChanged();
}

void PrivateMessageListModel::setBubbleWidthFactor(qreal factor) {
    // The comparison is relative, which suits factors well above zero such as 0.55 and 0.78.
    if (qFuzzyCompare(factor, m_bubbleWidthFactor))
        return;
    m_bubbleWidthFactor = factor;
    emit bubbleWidthFactorChanged();
}

void PrivateMessageListModel::setCompactMedia(bool compact) {
    if (compact == m_compactMedia)
        return;
    m_compactMedia = compact;
    // compactMedia names this signal as its NOTIFY too, so a change of either value has bindings
    // read both again.
    emit bubbleWidthFactorChanged();
}
