#pragma once

#include "voice/rtc/rtc_media_format.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>

// What the connections send and receive: Opus over RTP with the RFC 6464 audio-level extension.
namespace GstRtcMedia {

inline constexpr const char *kAudioLevelUri = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
inline constexpr int kAudioLevelExtensionId = 1;
using namespace RtcMediaFormat;
/// An encoded frame of this size or less need not be sent: the encoder is in discontinuous
/// transmission.
inline constexpr gsize kDtxFrameMaxBytes = 2;

/// Sets the audio-level extension under `id` as payloaders write it in their caps (direction, URI,
/// attributes): webrtcbin refuses sink caps that differ from the codec preferences.
void setAudioLevelExtension(GstCaps *caps, int id);
/// Opus over RTP as this stack sends and receives it, with the audio-level extension, and asking the
/// far side for discontinuous transmission (`usedtx=1`: silence is not sent).
GstCaps *opusRtpCaps();
/// What an answer takes for an offered audio line that no own track sends on: Opus at the offer's
/// payload type with the offer's audio-level extension, and no other extension, asking for
/// discontinuous transmission too; null for a line without Opus. Without it webrtcbin answers
/// without the extension, and the far side's levels never arrive.
GstCaps *answerCapsFor(const GstSDPMedia *media);
/// The id of the audio-level extension among the `extmap-N` fields of RTP caps (a plain URI, or an
/// array of direction, URI and attributes), 0 when there is none.
int audioLevelExtensionId(const GstStructure *caps);
/// The key under which a remote track's level element carries its GstRemoteTrack.
GQuark remoteTrackQuark();

} // namespace GstRtcMedia
