// The local microphone: captured and published at its first switch on, muted and unmuted after.

#include "utils/app_error.h"
#include "voice/livekit/livekit_room_private.h"
#include "voice/rtc/rtc_sdp.h"

namespace {

const QString kClosedMessage = QStringLiteral("Salon LiveKit déconnecté.");

} // namespace

QCoro::Task<> LiveKitRoom::setMicrophoneEnabled(bool enabled) {
    const QPointer<LiveKitRoom> self(this);
    if (d->state != State::Connected)
        throw AppError(QStringLiteral("Salon LiveKit non connecté."));
    d->microphoneWanted = enabled;
    if (d->microphonePublication) {
        // A publication under way: its end applies the last switch asked for.
        LiveKitPending<void>::Wait wait{d->microphonePublication};
        co_await wait;
        co_return;
    }
    if (d->microphone) {
        d->applyMicrophoneMute(!enabled);
        co_return;
    }
    if (!enabled)
        co_return; // never published: nothing sends
    const auto publication = std::make_shared<LiveKitPending<void>>();
    d->microphonePublication = publication;
    try {
        co_await d->publishMicrophone();
    } catch (...) {
        // A room that ended meanwhile says so, whichever of its steps noticed; a refused publication
        // releases the microphone, and the next switch on starts over.
        const bool closed = !self || d->state != State::Connected;
        const std::exception_ptr error =
            closed ? std::make_exception_ptr(AppError(kClosedMessage)) : std::current_exception();
        if (!closed) {
            d->microphonePublication.reset();
            if (d->microphone)
                std::exchange(d->microphone, {})->stop();
            d->microphoneSid.clear();
        }
        publication->fail(error);
        std::rethrow_exception(error);
    }
    if (!self)
        throw AppError(kClosedMessage);
    d->microphonePublication.reset();
    d->applyMicrophoneMute(!d->microphoneWanted);
    publication->succeed();
}

QCoro::Task<> LiveKitRoom::Private::publishMicrophone() {
    const QPointer<LiveKitRoom> self(q);
    std::unique_ptr<RtcLocalStream> captured = co_await stack->captureMicrophone();
    if (!self || state != State::Connected || !publisher) {
        captured->stop();
        throw AppError(kClosedMessage);
    }
    microphone = std::move(captured);
    publisher->addTrack(*microphone);
    const RtcSessionDescription offer = co_await publisher->createOffer(RtcOfferOptions(false));
    if (!self)
        throw AppError(kClosedMessage);

    // The server knows the track by the id the offer gives it (its cid).
    QString cid;
    for (const RtcSdp::Media &media : RtcSdp::media(offer.sdp)) {
        if (media.kind == QLatin1String("audio") && media.streamId == microphone->id() &&
            !media.trackId.isEmpty())
            cid = media.trackId;
    }
    if (cid.isEmpty())
        throw AppError(QStringLiteral("Publication du micro impossible : piste absente de l'offre."));
    const auto published = std::make_shared<LiveKitPending<QString>>();
    publishing[cid] = published;
    failAfter(q, published, kPublishTimeoutMs,
              QStringLiteral("Le serveur LiveKit n'a pas accepté le micro."));
    livekit::SignalRequest request;
    livekit::AddTrackRequest *add = request.mutable_add_track();
    add->set_cid(cid.toStdString());
    add->set_name("microphone");
    add->set_type(livekit::AUDIO);
    add->set_source(livekit::MICROPHONE);
    add->set_muted(false);
    send(request);
    LiveKitPending<QString>::Wait wait{published};
    const QString sid = co_await wait;
    if (!self)
        throw AppError(kClosedMessage);
    microphoneSid = sid;
    co_await negotiatePublisher(offer);
    if (!self)
        throw AppError(kClosedMessage);
    local.hasMicrophone = true;
    local.microphoneMuted = false;
    emit q->trackUnmuted(local);
}

void LiveKitRoom::Private::applyMicrophoneMute(bool muted) {
    if (!microphone || microphone->stopped() || local.microphoneMuted == muted)
        return;
    microphone->setEnabled(!muted);
    local.microphoneMuted = muted;
    livekit::SignalRequest request;
    request.mutable_mute()->set_sid(microphoneSid.toStdString());
    request.mutable_mute()->set_muted(muted);
    send(request);
    if (muted)
        emit q->trackMuted(local);
    else
        emit q->trackUnmuted(local);
}

void LiveKitRoom::Private::onServerMute(const livekit::MuteTrackRequest &mute) {
    // The server may ask for the microphone to go off (a moderator); it is never switched on so.
    if (!mute.muted() || microphoneSid.isEmpty() || QString::fromStdString(mute.sid()) != microphoneSid)
        return;
    microphoneWanted = false;
    applyMicrophoneMute(true);
}
