#pragma once

#include <QString>
#include <QUrl>
#include <optional>

/// The address of a LiveKit server's signalling socket, and texts cleared of what must not be shown.
namespace LiveKitUrl {

/// The protocol version this client speaks: the two-connection flow (a publisher and a subscriber
/// connection) that older and current servers accept.
inline constexpr int kProtocolVersion = 16;

/// `<server>/rtc?access_token=…&protocol=16&auto_subscribe=1&sdk=…&version=…` for a server URL
/// (ws, wss, http or https, which become ws and wss; a path is kept), or nothing when the URL is not
/// one of those with a host.
std::optional<QUrl> signalUrl(const QString &serverUrl, const QString &token);

/// `text` without the token (as it is and percent-encoded) and without any query of `url`.
QString withoutSecrets(QString text, const QString &token, const QUrl &url);

} // namespace LiveKitUrl
