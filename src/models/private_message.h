#pragma once

#include <QJsonObject>
#include <QString>

/// One message of a private conversation (an entry of the conversation's `messages`), read once:
/// what its bubble shows.
struct PrivateMessage {
    /// The site's id of the message, 0 when it sends none; the list's difference keys on it.
    qint64 id = 0;
    /// `is_mine` is exactly true: the member's own message, on the right.
    bool mine = false;
    QString content;
    QString subject;
    /// `client` is exactly "messenger": sent from this client, the bubble gets the messenger badge.
    bool fromMessenger = false;
    /// The message's GIF, image and video URLs as the site sent them; "" for none.
    QString gifUrl;
    QString imageUrl;
    QString videoUrl;

    static PrivateMessage fromJson(const QJsonObject &object);

    /// The subject line of the bubble: the subject, unless it is empty or the site's default
    /// "Message privé".
    QString shownSubject() const;

    bool operator==(const PrivateMessage &other) const = default;
};

/// The site's answer to a sent private message.
struct SentPrivateMessage {
    /// `recipient_id`, lenient: the member the site delivered to (found by login when the message
    /// named one); 0 when the reply does not say.
    qint64 recipientId = 0;

    static SentPrivateMessage fromJson(const QJsonObject &object);

    bool operator==(const SentPrivateMessage &other) const = default;
};
