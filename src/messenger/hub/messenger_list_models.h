#pragma once

#include "models/keyed_list_model.h"
#include "models/messenger_directory_server.h"
#include "models/messenger_server.h"
#include "models/voice_peer_entry.h"

#include <QQmlEngine>

/// The member's servers, in the site's order, for the rail and the strip.
class ServerListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the hub's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ServerIdRole = Qt::UserRole + 1, TooltipRole, IconUrlRole, InitialsRole };

    explicit ServerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<MessengerServer> &rows() const { return m_rows; }
    bool contains(qint64 serverId) const;
    void setRows(const QList<MessengerServer> &rows);

signals:
    void countChanged();

private:
    QList<MessengerServer> m_rows;
};

/// The channels of the open server of one type ("text" or "voice"), in the site's order.
class ChannelListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the hub's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,
        IconKeyRole,
        IconNameRole, ///< the glyph's name in the icon font
        UserLimitRole
    };

    explicit ChannelListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<MessengerChannel> &rows() const { return m_rows; }
    void setRows(const QList<MessengerChannel> &rows);

signals:
    void countChanged();

private:
    QList<MessengerChannel> m_rows;
};

/// One member sitting in a voice channel, as its sidebar row shows it.
struct VoiceOccupant {
    qint64 userId = 0;
    QString displayName; ///< `display_name` as text, "Membre" when absent
    QString avatarUrl;   ///< `avatar_url` remapped, "" for none
    bool muted = false;
    bool speaking = false; ///< `speaking`, or an `audio_level` above 5
    double level = 0;      ///< `audio_level` / 100

    static VoiceOccupant fromEntry(const VoicePeerEntry &entry);
    QVariantMap toMap() const;
    bool operator==(const VoiceOccupant &other) const = default;
};

/// The occupancy badge of a voice channel: its text ("" for none) and whether the channel is full.
struct VoiceBadge {
    QString text;
    bool full = false;

    /// No limit: the count alone, none for nobody; a limit: "count/limit", full from the limit on.
    static VoiceBadge of(int userLimit, int count);
    bool operator==(const VoiceBadge &other) const = default;
};

/// A voice channel of the open server with the members the occupancy store holds for it.
struct VoiceChannelRow {
    MessengerChannel channel;
    QList<VoiceOccupant> occupants;
    bool operator==(const VoiceChannelRow &other) const = default;
};

/// The open server's voice channels, in the site's order, with their occupancy.
class VoiceChannelListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the hub's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,
        IconKeyRole,
        IconNameRole,
        UserLimitRole,
        VoiceCountRole,
        BadgeTextRole,
        BadgeFullRole,
        OccupantsRole ///< a list of {userId, displayName, avatarUrl, muted, speaking, level}
    };

    explicit VoiceChannelListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<VoiceChannelRow> &rows() const { return m_rows; }
    void setRows(const QList<VoiceChannelRow> &rows);

signals:
    void countChanged();

private:
    QList<VoiceChannelRow> m_rows;
};

/// The directory's public servers, in the site's order.
class DirectoryListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the directory's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1,
        TitleRole,
        IconUrlRole,
        BannerUrlRole,
        InitialsRole,
        VoiceOnlineRole,
        MemberCountRole,
        JoinedRole
    };

    explicit DirectoryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<MessengerDirectoryServer> &rows() const { return m_rows; }
    void setRows(const QList<MessengerDirectoryServer> &rows);

signals:
    void countChanged();

private:
    QList<MessengerDirectoryServer> m_rows;
};
