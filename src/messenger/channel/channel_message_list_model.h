#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

/// The messages of a text channel, one row per message row of the site, newest first: a list laid
/// out from the bottom up shows the newest message at the bottom and starts there without laying out
/// the oldest ones. A new list is applied by difference (rows matched by id, then compared whole): a
/// refresh that changes nothing emits nothing, a new message is one insertion, a changed reaction one
/// dataChanged. What the tile shows is read from the row once, when the row arrives.
class ChannelMessageListModel : public QAbstractListModel {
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
        TimeRole, ///< formatted by formatTimestamp, "" for none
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

    explicit ChannelMessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// What the model shows of one message, read from its row once.
    struct Row {
        QString key; ///< "id:<id>", or the row's JSON when it has no usable id
        QJsonObject json;
        qint64 id = 0;
        qint64 userId = 0;
        QString displayName, initial, avatarUrl, content, time, gifUrl, imageUrl, audioUrl, videoFileUrl,
            videoUrl, status, username;
        bool pinned = false;
        QVariantList reactions;
    };
    /// A list of message rows made ready to show: reading each row is the costly part of a change,
    /// and it needs nothing of the model, so it can run on any thread.
    struct Prepared {
        QList<QJsonObject> siteRows; ///< oldest first, as given
        QList<Row> rows;             ///< newest first
    };
    static Prepared prepare(QList<QJsonObject> rows);

    /// Makes the model show `rows` (in the site's order, oldest first), by difference.
    void setRows(const QList<QJsonObject> &rows);
    /// The same with rows made ready beforehand.
    void apply(Prepared prepared);
    /// The rows in the site's order.
    const QList<QJsonObject> &rows() const { return m_siteRows; }
    /// The model row (newest first) of the newest message with that id, or -1.
    Q_INVOKABLE int indexOfId(qint64 messageId) const;

    /// A message row's id: a number truncated, 0 when absent or not a number.
    static qint64 idOf(const QJsonObject &row);
    /// The display text of a message time: "09/03/2024 14:07" for "2024-03-09 14:07:55" (and for an
    /// ISO time with T and zone), the text itself when shorter than 16 characters, else its first 16.
    static QString formatTimestamp(const QString &text);

private:
    static Row makeRow(const QJsonObject &json);
    void replaceAt(int index, const Row &row);

    QList<Row> m_rows;             ///< newest first
    QList<QJsonObject> m_siteRows; ///< oldest first, as given
};
