/*
 * Connects two peer connections in one process, with direct calls in place of a signalling
 * channel. `negotiate` passes the descriptions across while `CandidateWire` passes the candidates,
 * and both must work on the same pair.
 */
#include "support/rtc_loopback.h"

CandidateWire::CandidateWire(RtcPeerConnection &a, RtcPeerConnection &b) {
    // Guarded pointers: one connection may still emit candidates after the other is destroyed, and
    // `carry` then drops them.
    QPointer<RtcPeerConnection> toA(&a);
    QPointer<RtcPeerConnection> toB(&b);
    connect(&a, &RtcPeerConnection::iceCandidate, this,
            [this, toB](const RtcIceCandidate &c) { carry(toB, c); });
    connect(&b, &RtcPeerConnection::iceCandidate, this,
            [this, toA](const RtcIceCandidate &c) { carry(toA, c); });
}

void CandidateWire::carry(RtcPeerConnection *to, const RtcIceCandidate &candidate) {
    if (!to)
        return;
    if (!to->remoteDescription()) {
        m_held.append(Held{to, candidate});
        return;
    }
    // Fire and forget, as the engine does: a refused candidate is dropped.
    QCoro::Task<> adding = to->addIceCandidate(candidate);
}

void CandidateWire::flush(RtcPeerConnection &to) {
    // Emptied before the loop because `carry` may append to `m_held` again.
    QList<Held> held;
    held.swap(m_held);
    for (const Held &item : held) {
        if (item.to == &to)
            carry(item.to, item.candidate);
        else
            m_held.append(item);
    }
}

QCoro::Task<> negotiate(RtcPeerConnection &offerer, RtcPeerConnection &answerer, CandidateWire &wire,
                        RtcOfferOptions options) {
    const RtcSessionDescription offer = co_await offerer.createOffer(options);
    co_await offerer.setLocalDescription(offer);
    co_await answerer.setRemoteDescription(offer);
    // The offerer may emit candidates from `setLocalDescription` on, before the answerer has the
    // offer; those were held until now.
    wire.flush(answerer);
    const RtcSessionDescription answer = co_await answerer.createAnswer();
    co_await answerer.setLocalDescription(answer);
    co_await offerer.setRemoteDescription(answer);
    wire.flush(offerer);
}
