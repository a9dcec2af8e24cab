// The room's participants and speakers, from the join response and the server's updates.

#include "voice/livekit/livekit_room_private.h"

#include <algorithm>
#include <cmath>

// Uses nothing but `info`, so the join response and later updates give the same picture of a
// participant. The version is left out; callers store it beside the result in `Remote`.
LiveKitParticipant LiveKitRoom::Private::participantFrom(const livekit::ParticipantInfo &info) {
    LiveKitParticipant participant;
    participant.sid = QString::fromStdString(info.sid());
    participant.identity = QString::fromStdString(info.identity());
    participant.name = QString::fromStdString(info.name());
    // The microphone: the audio track of that source, else any audio track (older clients publish
    // without a source).
    const livekit::TrackInfo *microphone = nullptr;
    for (const livekit::TrackInfo &track : info.tracks()) {
        if (track.type() != livekit::AUDIO)
            continue;
        if (track.source() == livekit::MICROPHONE) {
            microphone = &track;
            break;
        }
        // The first track of unknown source is held as a fallback while the search goes on for a
        // declared microphone. Audio with another declared source, such as a shared screen's
        // sound, never counts.
        if (!microphone && track.source() == livekit::UNKNOWN)
            microphone = &track;
    }
    participant.hasMicrophone = microphone != nullptr;
    // No microphone reads as muted, so withdrawing an unmuted one later shows up as a change to
    // muted.
    participant.microphoneMuted = !microphone || microphone->muted();
    return participant;
}

void LiveKitRoom::Private::setInitialParticipants(const livekit::JoinResponse &join) {
    remotes.clear();
    for (const livekit::ParticipantInfo &info : join.other_participants()) {
        // The local participant is recognised by the sid in `join` itself, so this does not depend
        // on `local` being filled first.
        if (info.state() != livekit::ParticipantInfo::DISCONNECTED && info.sid() != join.participant().sid())
            remotes.push_back(Remote{participantFrom(info), info.version()});
    }
}

void LiveKitRoom::Private::onParticipantUpdate(const livekit::ParticipantUpdate &update) {
    // A slot may destroy the room: nothing of it is touched after a signal once it is gone.
    const QPointer<LiveKitRoom> self(q);
    const auto bySid = [this](const QString &sid) {
        return std::find_if(remotes.begin(), remotes.end(),
                            [&sid](const Remote &remote) { return remote.participant.sid == sid; });
    };
    // Returns false when a slot destroyed the room, and the caller must then return at once. The
    // participant is copied first because `erase` invalidates `it`, and both containers are
    // updated before the first signal so that slots see the room without the one who left.
    const auto leaves = [this, &self](std::vector<Remote>::iterator it) {
        const LiveKitParticipant gone = it->participant;
        remotes.erase(it);
        const bool wasSpeaking = speakers.remove(gone.sid) > 0;
        emit q->participantDisconnected(gone);
        if (self && wasSpeaking)
            emit q->activeSpeakersChanged(speakerList());
        return bool(self);
    };
    for (const livekit::ParticipantInfo &info : update.participants()) {
        const QString sid = QString::fromStdString(info.sid());
        // Only the name is taken for the local participant; its mute state is kept by the
        // microphone code. An empty name leaves the known one.
        if (sid == local.sid) {
            if (!info.name().empty())
                local.name = QString::fromStdString(info.name());
            continue;
        }
        auto it = bySid(sid);
        if (info.state() == livekit::ParticipantInfo::DISCONNECTED) {
            if (it != remotes.end() && !leaves(it))
                return;
            continue;
        }
        const LiveKitParticipant now = participantFrom(info);
        if (it == remotes.end()) {
            // The same identity under a new sid came back after losing its connection: the old
            // one is gone.
            const auto same = std::find_if(remotes.begin(), remotes.end(), [&now](const Remote &remote) {
                return remote.participant.identity == now.identity;
            });
            // If PA_1 and the new PA_2 share an identity, slots get the departure of PA_1 before
            // the arrival of PA_2.
            if (same != remotes.end() && !leaves(same))
                return;
            remotes.push_back(Remote{now, info.version()});
            emit q->participantConnected(now);
            if (!self)
                return;
            continue;
        }
        // With version 5 known, 4 is skipped while 5 and 6 are applied. Version 0 bypasses the
        // comparison.
        if (info.version() != 0 && info.version() < it->version)
            continue; // an update older than what is known
        const bool wasMuted = it->participant.microphoneMuted;
        it->participant = now;
        it->version = info.version();
        // Only a mute change is signalled; a new name is stored silently.
        if (wasMuted != now.microphoneMuted) {
            if (now.microphoneMuted)
                emit q->trackMuted(now);
            else
                emit q->trackUnmuted(now);
            if (!self)
                return;
        }
    }
}

void LiveKitRoom::Private::onSpeakersChanged(const livekit::SpeakersChanged &changed) {
    // Each update names only the participants whose speaking changed: merged into the list.
    bool any = false;
    for (const livekit::SpeakerInfo &speaker : changed.speakers()) {
        const QString sid = QString::fromStdString(speaker.sid());
        // Unknown sids are dropped, since `speakerList` could find no identity for them.
        const bool known =
            sid == local.sid || std::any_of(remotes.begin(), remotes.end(),
                                            [&sid](const Remote &r) { return r.participant.sid == sid; });
        if (!known)
            continue;
        if (speaker.active()) {
            // A NaN would pass through `clamp`, differ from itself at every comparison and break
            // the sort's ordering, so non-finite levels become 0. A level of 1.3 becomes 1.
            const double level =
                std::isfinite(speaker.level()) ? std::clamp(double(speaker.level()), 0.0, 1.0) : 0.0;
            if (!speakers.contains(sid) || speakers.value(sid) != level) {
                speakers.insert(sid, level);
                any = true;
            }
        } else if (speakers.remove(sid) > 0) {
            any = true;
        }
    }
    if (any)
        emit q->activeSpeakersChanged(speakerList());
}

QList<LiveKitSpeaker> LiveKitRoom::Private::speakerList() const {
    QList<LiveKitSpeaker> list;
    for (auto it = speakers.cbegin(); it != speakers.cend(); ++it) {
        QString identity;
        if (it.key() == local.sid) {
            identity = local.identity;
        } else {
            for (const Remote &remote : remotes) {
                if (remote.participant.sid == it.key())
                    identity = remote.participant.identity;
            }
        }
        list.append(LiveKitSpeaker{it.key(), identity, it.value()});
    }
    // The map iterates in sid order and the stable sort keeps it for ties: a at 0.2, b at 0.7 and
    // c at 0.2 give b, a, c.
    std::stable_sort(list.begin(), list.end(),
                     [](const LiveKitSpeaker &a, const LiveKitSpeaker &b) { return a.level > b.level; });
    return list;
}
