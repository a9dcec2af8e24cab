#pragma once

#include "models/channel_message.h"
#include "models/keyed_list_model.h"

#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

/// The messages of a text channel, one row per message, newest first: a list laid out from the
/// bottom up shows the newest message at the bottom and starts there without laying out the oldest
/// ones. A new list is applied by difference on the message id: a refresh that changes nothing emits
/// nothing, a new message is one insertion, a changed reaction one dataChanged. What the tile shows
/// is made from the record once, when the row arrives.
class ChannelMessageListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TextChannelPaneState")
public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        UserIdRole,
        DisplayNameRole, ///< "Membre" when absent
        InitialRole,     ///< the avatar's letter: the name's first character upper-cased, "?" when empty
        AvatarUrlRole,   ///< remapped, "" when none
        ContentRole,
        TimeRole, ///< formatted by ChannelMessage::formatTimestamp, "" for none
        GifUrlRole,
        ImageUrlRole,
        AudioUrlRole,
        VideoFileUrlRole,
        VideoUrlRole,
        PinnedRole,
        ReactionsRole, ///< [{emoji, count, mine}]
        StatusRole,    ///< "offline" when absent
        UsernameRole,
    };
    Q_ENUM(Role)

    /// A message tile shows at most this many reaction chips, the first in the site's order.
    static constexpr int kMaxReactionChips = 24;

    explicit ChannelMessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// What the model shows of one message, made from its record once.
    struct Row {
        QString key; ///< "id:<id>", or the record's JSON when it has no usable id
        ChannelMessage message;
        QString displayName, initial, avatarUrl, time, status;
        QVariantList reactions;

        /// The rest is made from the message.
        bool operator==(const Row &other) const { return message == other.message; }
    };
    /// A list of messages made ready to show: making each row is the costly part of a change, and it
    /// needs nothing of the model, so it can run on any thread.
    struct Prepared {
        QList<ChannelMessage> messages; ///< oldest first, as given
        QList<Row> rows;                ///< newest first
    };
    static Prepared prepare(QList<ChannelMessage> messages);

    /// Makes the model show `messages` (in the site's order, oldest first), by difference.
    void setRows(const QList<ChannelMessage> &messages);
    /// The same with rows made ready beforehand.
    void apply(Prepared prepared);
    /// The messages in the site's order.
    const QList<ChannelMessage> &rows() const { return m_messages; }
    /// The model row (newest first) of the newest message with that id, or -1.
    Q_INVOKABLE int indexOfId(qint64 messageId) const;

private:
    static Row makeRow(const ChannelMessage &message);

    QList<Row> m_rows;                ///< newest first
    QList<ChannelMessage> m_messages; ///< oldest first, as given
};
