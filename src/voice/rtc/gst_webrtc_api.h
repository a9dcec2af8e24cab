#pragma once

// The few WebRTC types and values of GStreamer's webrtc library that this stack uses. webrtcbin is
// driven through GObject signals and properties; only the session description needs the library
// itself (libgstwebrtc-1.0, linked at run time), whose development headers come with a package we
// keep off the build machines. Values and layout as in GStreamer 1.22.

#include <gst/gst.h>
#include <gst/sdp/sdp.h>

namespace GstWebRtc {

enum SdpType : int { SdpOffer = 1, SdpPranswer = 2, SdpAnswer = 3, SdpRollback = 4 };

enum TransceiverDirection : int {
    DirectionNone = 0,
    DirectionInactive = 1,
    DirectionSendOnly = 2,
    DirectionRecvOnly = 3,
    DirectionSendRecv = 4,
};

enum PeerConnectionState : int {
    PcNew = 0,
    PcConnecting = 1,
    PcConnected = 2,
    PcDisconnected = 3,
    PcFailed = 4,
    PcClosed = 5,
};

enum SignalingState : int {
    SignalingStable = 0,
    SignalingClosed = 1,
    SignalingHaveLocalOffer = 2,
    SignalingHaveRemoteOffer = 3,
    SignalingHaveLocalPranswer = 4,
    SignalingHaveRemotePranswer = 5,
};

enum DataChannelState : int { ChannelConnecting = 1, ChannelOpen = 2, ChannelClosing = 3, ChannelClosed = 4 };

enum BundlePolicy : int { BundleNone = 0, BundleBalanced = 1, BundleMaxCompat = 2, BundleMaxBundle = 3 };

} // namespace GstWebRtc

extern "C" {
/// GstWebRTCSessionDescription: a description's type and its parsed SDP.
struct GstWebRTCSessionDescription {
    int type;
    GstSDPMessage *sdp;
};
GType gst_webrtc_session_description_get_type(void);
/// Takes ownership of `sdp`.
GstWebRTCSessionDescription *gst_webrtc_session_description_new(int type, GstSDPMessage *sdp);
void gst_webrtc_session_description_free(GstWebRTCSessionDescription *description);
}
