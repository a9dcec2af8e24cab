#pragma once

#include <QString>
#include <optional>

/// LiveKit access tokens as LiveKit servers take them: JWTs signed with HS256 by an API secret,
/// issued by its API key, naming the participant (`sub`, `name`) and the room it may join
/// (`video.room` with `video.roomJoin`), valid until `exp`.
namespace LiveKitToken {

struct Claims {
    QString identity;
    QString name;
    QString room;
};

/// A token for `identity` in `room`, valid for `validForSeconds` from now (negative: expired).
QString mint(const QString &apiKey, const QString &apiSecret, const Claims &claims,
             int validForSeconds = 3600);

/// The token's claims when it is signed with `apiSecret`, issued by `apiKey`, in force now and for
/// joining a room; else nothing.
std::optional<Claims> verify(const QString &token, const QString &apiKey, const QString &apiSecret);

} // namespace LiveKitToken
