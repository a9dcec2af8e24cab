#include "messenger/direct/private_message_list_model.h"

#include "utils/json_utils.h"

QString PrivateMessageListModel::shownSubject(const QJsonObject &message) {
    const QString subject = Json::text(message.value(QStringLiteral("subject")));
    return subject == QStringLiteral("Message privé") ? QString() : subject;
}

QVariant PrivateMessageListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject &message = m_rows.at(index.row());
    switch (role) {
    case MineRole:
        return Json::isTrue(message.value(QStringLiteral("is_mine")));
    case Qt::DisplayRole:
    case ContentRole:
        return Json::text(message.value(QStringLiteral("content")));
    case SubjectRole:
        return shownSubject(message);
    case FromMessengerRole:
        return message.value(QStringLiteral("client")) == QJsonValue(QStringLiteral("messenger"));
    case GifUrlRole:
        return Json::text(message.value(QStringLiteral("gif_url")));
    case ImageUrlRole:
        return Json::text(message.value(QStringLiteral("image_url")));
    case VideoUrlRole:
        return Json::text(message.value(QStringLiteral("video_url")));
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

void PrivateMessageListModel::replace(const QList<QJsonObject> &messages) {
    const int before = count();
    const int common = int(qMin(m_rows.size(), messages.size()));
    for (int i = 0; i < common; ++i) {
        if (m_rows.at(i) != messages.at(i)) {
            m_rows[i] = messages.at(i);
            emit dataChanged(index(i), index(i));
        }
    }
    if (messages.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(messages.size()) - 1);
        m_rows.append(messages.mid(m_rows.size()));
        endInsertRows();
    } else if (messages.size() < m_rows.size()) {
        beginRemoveRows({}, int(messages.size()), int(m_rows.size()) - 1);
        m_rows.resize(messages.size());
        endRemoveRows();
    }
    if (count() != before)
        emit countChanged();
}

void PrivateMessageListModel::setBubbleWidthFactor(qreal factor) {
    if (qFuzzyCompare(factor, m_bubbleWidthFactor))
        return;
    m_bubbleWidthFactor = factor;
    emit bubbleWidthFactorChanged();
}

void PrivateMessageListModel::setCompactMedia(bool compact) {
    if (compact == m_compactMedia)
        return;
    m_compactMedia = compact;
    emit bubbleWidthFactorChanged();
}
