#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

/// The ICE servers of a connection as the GStreamer stack takes them: at most one STUN server
/// ("stun://host:port") and any number of TURN servers ("turn://user:pass@host:port?transport=udp",
/// "turns://…"), credentials percent-encoded.
struct RtcIceServerUris {
    QString stunServer;
    QStringList turnServers;
    bool operator==(const RtcIceServerUris &) const = default;
};

/// Maps the site's ICE-server entries (`urls` as a text or a list, `username`, `credential`). A URL
/// that cannot be mapped (another scheme, no host, a bad port, a TURN URL without credentials, a
/// second STUN server) is skipped; the others of its entry still count.
RtcIceServerUris rtcIceServerUris(const QJsonArray &entries);
