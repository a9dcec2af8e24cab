/*
 * Turns a channel's messages into list rows, the last message first, and answers a view's role
 * queries from them. Preparing builds the rows without touching the model's state; applying
 * compares the messages with those held and passes the rows on to the keyed update. `m_messages`
 * and `m_rows` describe the same messages in opposite orders and change together in apply().
 */
#include "messenger/channel/channel_message_list_model.h"

#include "utils/json_utils.h"

ChannelMessageListModel::ChannelMessageListModel(QObject *parent) : KeyedListModel(parent) {}

// Works out once what data() would otherwise derive at every query. An id of 42 gives the key
// "id:42", and no JSON text starts with "id:", so the two kinds of key cannot meet.
ChannelMessageListModel::Row ChannelMessageListModel::makeRow(const ChannelMessage &message) {
    Row row;
    row.message = message;
    // Rows without a usable id are told apart by their whole content; equal ones by their order.
    row.key = message.id > 0 ? QStringLiteral("id:%1").arg(message.id)
                             : QString::fromUtf8(Json::encode(message.toJson()));
    row.displayName = message.shownName();
    row.initial = message.initial();
    row.avatarUrl = message.shownAvatarUrl();
    row.time = message.time();
    row.status = message.shownStatus();
    // Reactions come from a table of six emoji, but the site decides how many entries a message
    // carries: every chip is made when its tile comes into view, so the tile shows the first few.
    for (const ChannelMessageReaction &reaction : message.reactions) {
        // Tested before the append, so a longer list keeps its first `kMaxReactionChips` entries
        // in the message's order.
        if (row.reactions.size() == kMaxReactionChips)
            break;
        row.reactions.append(QVariantMap{
            {QStringLiteral("emoji"), reaction.emoji},
            {QStringLiteral("count"), reaction.count},
            {QStringLiteral("mine"), reaction.me},
        });
    }
    return row;
}

int ChannelMessageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChannelMessageListModel::data(const QModelIndex &index, int role) const {
    // Refuses an index of another model or outside the rows, which keeps the at() below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const ChannelMessage &message = row.message;
    switch (role) {
    case MessageIdRole:
        return message.id;
    case UserIdRole:
        return message.userId;
    case DisplayNameRole:
        return row.displayName;
    case InitialRole:
        return row.initial;
    case AvatarUrlRole:
        return row.avatarUrl;
    case ContentRole:
        return message.content;
    case TimeRole:
        return row.time;
    case GifUrlRole:
        return message.gifUrl;
    case ImageUrlRole:
        return message.imageUrl;
    case AudioUrlRole:
        return message.audioUrl;
    case VideoFileUrlRole:
        return message.videoFileUrl;
    case VideoUrlRole:
        return message.videoUrl;
    case PinnedRole:
        return message.pinned;
    case ReactionsRole:
        return row.reactions;
    case StatusRole:
        return row.status;
    case UsernameRole:
        return message.username;
    default:
        return {};
    }
}

// These names are what QML delegates bind to. A new role needs an entry here and a case in data();
// without the case it reads as undefined.
QHash<int, QByteArray> ChannelMessageListModel::roleNames() const {
    return {
        {MessageIdRole, "messageId"},
        {UserIdRole, "userId"},
        {DisplayNameRole, "displayName"},
        {InitialRole, "initial"},
        {AvatarUrlRole, "avatarUrl"},
        {ContentRole, "content"},
        {TimeRole, "time"},
        {GifUrlRole, "gifUrl"},
        {ImageUrlRole, "imageUrl"},
        {AudioUrlRole, "audioUrl"},
        {VideoFileUrlRole, "videoFileUrl"},
        {VideoUrlRole, "videoUrl"},
        {PinnedRole, "pinned"},
        {ReactionsRole, "reactions"},
        {StatusRole, "status"},
        {UsernameRole, "username"},
    };
}

// Gives the row in display order, not the position in `m_messages`: of three messages, the last
// one is row 0. Ids of 0 or below identify no message, and several rows may share one, so they are
// not searched for.
int ChannelMessageListModel::indexOfId(qint64 messageId) const {
    if (messageId <= 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).message.id == messageId)
            return i;
    }
    return -1;
}

ChannelMessageListModel::Prepared ChannelMessageListModel::prepare(QList<ChannelMessage> messages) {
    Prepared prepared;
    prepared.rows.reserve(messages.size());
    // Read backwards: messages A, B, C become rows C, B, A.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        prepared.rows.append(makeRow(*it));
    // Moved only after the loop, which still reads the list.
    prepared.messages = std::move(messages);
    return prepared;
}

void ChannelMessageListModel::setRows(const QList<ChannelMessage> &messages) {
    // Compared before preparing, so an unchanged list costs no row building; apply() compares
    // again because it can be given prepared rows directly.
    if (messages == m_messages)
        return;
    apply(prepare(messages));
}

void ChannelMessageListModel::apply(Prepared prepared) {
    if (prepared.messages == m_messages)
        return;
    m_messages = std::move(prepared.messages);
    // The lambda names its return type to hand out a reference; a deduced type would copy the key
    // at every call, and a key can be a whole message as JSON.
    applyRows(m_rows, prepared.rows, [](const Row &row) -> const QString & { return row.key; });
}
