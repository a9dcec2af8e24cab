#pragma once

#include "voice/rtc/rtc_stack.h"

#include <QList>
#include <QObject>
#include <QPointer>

/// Carries two connections' candidates to each other, holding each until its receiver has a
/// remote description, as a signalling channel and the engine's queue would.
class CandidateWire : public QObject {
public:
    CandidateWire(RtcPeerConnection &a, RtcPeerConnection &b);
    /// Hands `to` the candidates held for it (call after setting its remote description).
    void flush(RtcPeerConnection &to);

private:
    struct Held {
        QPointer<RtcPeerConnection> to;
        RtcIceCandidate candidate;
    };
    void carry(RtcPeerConnection *to, const RtcIceCandidate &candidate);
    QList<Held> m_held;
};

/// One offer and answer between `offerer` and `answerer`, candidates carried by `wire`.
QCoro::Task<> negotiate(RtcPeerConnection &offerer, RtcPeerConnection &answerer, CandidateWire &wire,
                        RtcOfferOptions options = RtcOfferOptions());
