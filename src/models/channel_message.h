#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

/// One reaction of a channel message: an emoji, how many members gave it and whether the member did.
struct ChannelMessageReaction {
    QString emoji;    ///< `emoji` as text, "" when absent
    QString key;      ///< `key` as text, "" when absent (the site's name of the emoji)
    qint64 count = 0; ///< `count`, lenient; 0 when absent
    bool me = false;  ///< `me`: only the value true counts

    static ChannelMessageReaction fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const ChannelMessageReaction &other) const = default;
};

/// One message of a text channel, as the site stores it (its "message row"), read once where it
/// arrives. `toJson` writes it back in the site's keys for the cache, so that an entry read again
/// gives the same record.
struct ChannelMessage {
    qint64 id = 0;                      ///< `id`, lenient; below 1: no usable id
    qint64 userId = 0;                  ///< `user_id`, lenient; below 1: no member to open
    std::optional<QString> displayName; ///< `display_name` as text; none when absent or null
    QString username;                   ///< `username`, "" when absent
    std::optional<QString> status;      ///< `status` as text; none when absent or null
    QString avatarUrl;                  ///< `avatar_url` as the site wrote it, "" when absent
    QString content;                    ///< "" when absent
    QString createdAt;                  ///< `created_at` as the site wrote it, "" when absent
    QString gifUrl;                     ///< the media URLs: "" when absent, which counts as none
    QString imageUrl;
    QString audioUrl;
    QString videoFileUrl;
    QString videoUrl;
    bool pinned = false;                     ///< `pinned`: only the value true counts
    QList<ChannelMessageReaction> reactions; ///< the object entries of `reactions`, in order

    static ChannelMessage fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    /// The stored row a send, a reaction or a pin answers with (`message_row`), when it is an object.
    static std::optional<ChannelMessage> fromReply(const QJsonObject &reply);

    /// The name shown on the tile: the display name, "Membre" when it is absent or empty.
    QString shownName() const;
    /// The avatar's letter: the display name's first character upper-cased ("M" for the "Membre" of
    /// an absent name), "?" for an empty name.
    QString initial() const;
    /// The presence handed to the mini-profile: the status, "offline" when absent.
    QString shownStatus() const;
    /// The avatar URL remapped for display (the local-development host to the site's).
    QString shownAvatarUrl() const;
    /// The time shown: `created_at` through formatTimestamp.
    QString time() const { return formatTimestamp(createdAt); }

    /// The display text of a message time: "09/03/2024 14:07" for "2024-03-09 14:07:55" (and for an
    /// ISO time with T and zone), the text itself when shorter than 16 characters, else its first 16;
    /// "" for a blank text. No zone is converted: the time is shown as the site writes it.
    static QString formatTimestamp(const QString &text);

    bool operator==(const ChannelMessage &other) const = default;
};

/// A channel's recent messages as the site (or the cache) gives them.
struct ChannelMessagePage {
    QList<ChannelMessage> messages; ///< the object entries of `messages`, oldest first
    QList<ChannelMessage> pinned;   ///< the object entries of `pinned_messages`
    /// `can_pin`: whether the member may pin here, true only for the value true; none when the site
    /// says nothing (absent, or null as the cache stores a missing one), which keeps the right known.
    std::optional<bool> canPin;

    static ChannelMessagePage fromJson(const QJsonObject &object);
    /// The cache's entry: exactly `messages`, `pinned_messages` and `can_pin` (null when none).
    QJsonObject toJson() const;
    /// The same as compact JSON text, its members in that order (the bytes the cache stores).
    QByteArray toJsonText() const;

    bool operator==(const ChannelMessagePage &other) const = default;
};

/// What a pin or an unpin answers: the changed row and the channel's pinned messages.
struct ChannelMessagePinChange {
    std::optional<ChannelMessage> message;       ///< `message_row`, when an object
    std::optional<QList<ChannelMessage>> pinned; ///< `pinned_messages` when the reply has it at all

    static ChannelMessagePinChange fromJson(const QJsonObject &reply);

    bool operator==(const ChannelMessagePinChange &other) const = default;
};
