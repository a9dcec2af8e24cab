#pragma once

#include <QList>
#include <QString>
#include <optional>

/// What the signalling needs to read in an SDP text, without a full parser.
namespace RtcSdp {

/// One media line (`m=`) of an SDP.
struct Media {
    QString kind;      ///< "audio", "video", "application"
    QString mid;       ///< its `a=mid`, empty when it has none
    QString direction; ///< "sendrecv", "sendonly", "recvonly" or "inactive" ("sendrecv" when unstated)
    QString streamId;  ///< from `a=msid:` or `a=ssrc:… msid:`, empty when none
    QString trackId;
};

/// The media lines in order.
QList<Media> media(const QString &sdp);
/// The `a=mid` of the media line at `index`, if that line exists and has one.
std::optional<QString> midAt(const QString &sdp, int index);
/// The index of the media line whose `a=mid` is `mid`.
std::optional<int> indexOfMid(const QString &sdp, const QString &mid);
/// The session id of the `o=` line: a new connection gets a new one, a renegotiation keeps it.
QString sessionId(const QString &sdp);
/// Whether the text has the lines every SDP starts with (`v=0`, an `o=` line).
bool looksValid(const QString &sdp);

} // namespace RtcSdp
