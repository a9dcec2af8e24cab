// The media-server transport of channel rooms whose join reply names a LiveKit room: the room client
// carries the audio both ways and plays what it receives; its participants and speakers are mapped
// to members ("u<id>") and merged into the site's list, which only ever grows while in the room.

#include "utils/app_error.h"
#include "utils/json_utils.h"
#include "voice/engine/voice_level_rules.h"
#include "voice/engine/voice_livekit_transport.h"
#include "voice/livekit/livekit_room.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

/// The entries by member id, in the list's order (ids below 1 dropped).
struct EntryIndex {
    // A QHash has no dependable order, so the sequence is kept beside it. Each id stands here once
    // and has its entry in the hash.
    QList<qint64> order;
    QHash<qint64, QJsonObject> entries;

    explicit EntryIndex(const QList<VoicePeerEntry> &peers) {
        for (const VoicePeerEntry &entry : peers)
            put(entry.userId(), entry.fields);
    }
    // Replaces the whole entry rather than merging. An id seen before keeps its first position, so
    // repeated updates do not reshuffle the list. Callers that want a merge read the old fields
    // first and put them back changed.
    void put(qint64 id, const QJsonObject &fields) {
        if (id < 1)
            return;
        if (!entries.contains(id))
            order.append(id);
        entries.insert(id, fields);
    }
    QList<VoicePeerEntry> list() const {
        QList<VoicePeerEntry> peers;
        peers.reserve(order.size());
        for (qint64 id : order)
            peers.append(VoicePeerEntry(entries.value(id)));
        return peers;
    }
};

QString trimmedText(const QJsonValue &value) {
    return Json::text(value).trimmed();
}

// The finite check is needed because std::clamp would pass a NaN through. A level of 1.7 becomes
// 1.0; NaN and the infinities become 0.
double clampedLevel(double level) {
    return std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
}

} // namespace

// " u42 " gives 42, while "user42" and "u" give 0, as does a digit run too large for qint64.
// Callers treat everything below 1 as no member.
qint64 VoiceLiveKitTransport::userIdFromIdentity(const QString &identity) {
    static const QRegularExpression pattern(QStringLiteral("^u(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(identity.trimmed());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    return ok ? id : 0;
}

// ---- start -----------------------------------------------------------------------------------------

QCoro::Task<> VoiceLiveKitTransport::start(QJsonObject voice, QJsonObject me) {
    // Each wait below can outlast this object or the room it was started for. The weak pointer
    // covers the first case and the epoch the second, so live() is asked before members are
    // touched again.
    QPointer<VoiceLiveKitTransport> self(this);
    const quint64 epoch = m_room.epoch();
    auto live = [self, epoch] { return self && self->m_room.epoch() == epoch; };

    const QJsonObject liveKit = voice.value(QStringLiteral("livekit")).toObject();
    const QString url = trimmedText(liveKit.value(QStringLiteral("url")));
    const QString token = trimmedText(liveKit.value(QStringLiteral("token")));
    // Thrown before the room is entered, so that a reply without url or token leaves no half-made
    // client behind.
    if (url.isEmpty() || token.isEmpty())
        throw AppError(QStringLiteral("LiveKit mal configuré (url/token)."));

    // Comes before the signals are connected, since syncLiveKitPeers reads the member list and own
    // id from m_room. The epoch was taken above, so live() depends on this call leaving it
    // unchanged.
    m_room.enter(voice, me);

    auto *room = new LiveKitRoom(this);
    // Stored before connecting, so that close() can end a connection still being made and the
    // handlers below find their room.
    m_liveKitRoom = room;
    connect(room, &LiveKitRoom::connected, this, &VoiceLiveKitTransport::syncLiveKitPeers);
    connect(room, &LiveKitRoom::participantConnected, this, &VoiceLiveKitTransport::syncLiveKitPeers);
    connect(room, &LiveKitRoom::trackMuted, this, &VoiceLiveKitTransport::syncLiveKitPeers);
    connect(room, &LiveKitRoom::trackUnmuted, this, &VoiceLiveKitTransport::syncLiveKitPeers);
    connect(room, &LiveKitRoom::participantDisconnected, this,
            &VoiceLiveKitTransport::onLiveKitParticipantDisconnected);
    connect(room, &LiveKitRoom::activeSpeakersChanged, this,
            &VoiceLiveKitTransport::onLiveKitSpeakersChanged);
    // Only an unexpected end arrives here: close() cuts the connections before it disconnects the
    // room.
    connect(room, &LiveKitRoom::disconnected, this, [this] { m_room.connectionLost(); });

    // A leave meanwhile disconnects the room, which fails these steps; the epoch tells them apart.
    const QPointer<LiveKitRoom> guard(room);
    co_await room->connectToRoom(url, token);
    if (!live() || !guard)
        co_return;
    if (room->localParticipant()) {
        // Read after the connection is up, so a mute made while connecting is honoured.
        const bool enabled = !m_room.muted();
        co_await room->setMicrophoneEnabled(enabled);
        if (!live() || !guard)
            co_return;
    }
    // A room that ended while the microphone was switched would leave the engine joined to nothing.
    if (room->state() != LiveKitRoom::State::Connected)
        throw AppError(QStringLiteral("Connexion au salon vocal perdue."));

    m_room.audioUp();
    syncLiveKitPeers();

    m_room.startTicking(m_room.settings().liveKitHeartbeat);
}

// Clearing the pointer first makes a second call a no-op and lets the handlers see that there is
// no room. The signals are cut before disconnecting, or the room's own end would be reported as a
// lost connection.
void VoiceLiveKitTransport::close() {
    LiveKitRoom *room = m_liveKitRoom;
    m_liveKitRoom.clear();
    if (!room)
        return;
    disconnect(room, nullptr, this, nullptr);
    room->disconnectFromRoom();
    // The room may be emitting the signal that brought the engine here.
    room->deleteLater();
}

// The result says whether the room this mute was meant for is still current, not whether the
// microphone switched: a refused switch still gives true, and so does having no room.
QCoro::Task<bool> VoiceLiveKitTransport::applyMute() {
    if (!m_liveKitRoom)
        co_return true;
    QPointer<VoiceLiveKitTransport> self(this);
    const quint64 epoch = m_room.epoch();
    const QPointer<LiveKitRoom> room = m_liveKitRoom;
    const bool enabled = !m_room.muted();
    try {
        co_await room->setMicrophoneEnabled(enabled);
    } catch (const std::exception &) {
        // The flag stands; the room tells the others what it could apply.
    }
    if (!self || self->m_room.epoch() != epoch)
        co_return false;
    syncLiveKitPeers();
    co_return true;
}

// ---- room events -----------------------------------------------------------------------------------

void VoiceLiveKitTransport::onLiveKitParticipantDisconnected(const LiveKitParticipant &participant) {
    // Only the stored level is removed. The member's entry stays in the list, because
    // syncLiveKitPeers adds and updates entries but drops none.
    const qint64 memberId = userIdFromIdentity(participant.identity);
    if (memberId > 0)
        m_room.levels().members.remove(memberId);
    syncLiveKitPeers();
}

void VoiceLiveKitTransport::onLiveKitSpeakersChanged(const QList<LiveKitSpeaker> &speakers) {
    const std::optional<LiveKitParticipant> local =
        m_liveKitRoom ? m_liveKitRoom->localParticipant() : std::nullopt;
    const qint64 ownUserId = m_room.ownUserId();
    VoiceLevels &levels = m_room.levels();
    QSet<qint64> speaking;
    bool localSpeaks = false;
    for (const LiveKitSpeaker &speaker : speakers) {
        // The local participant is recognised by sid, so his identity need not have the "u<id>"
        // form. The empty check keeps two missing sids from matching.
        const bool isLocal = local && !speaker.sid.isEmpty() && speaker.sid == local->sid;
        const qint64 memberId = isLocal ? ownUserId : userIdFromIdentity(speaker.identity);
        if (memberId < 1)
            continue;
        const double level = clampedLevel(speaker.level);
        if (memberId == ownUserId) {
            levels.local = level;
            localSpeaks = true;
        } else {
            levels.members.insert(memberId, level);
            speaking.insert(memberId);
        }
    }
    for (auto it = levels.members.begin(); it != levels.members.end(); ++it) {
        if (!speaking.contains(it.key()))
            it.value() = 0.0;
    }
    if (!localSpeaks)
        levels.local = 0.0;
    syncLiveKitPeers();
}

// ---- member list -----------------------------------------------------------------------------------

void VoiceLiveKitTransport::syncLiveKitPeers() {
    LiveKitRoom *room = m_liveKitRoom;
    if (!room)
        return;
    // Starting from the current list keeps members whom the site named but who are not in the
    // LiveKit room.
    EntryIndex index(m_room.members());
    const VoiceLevels &levels = m_room.levels();
    const auto update = [&](const LiveKitParticipant &participant, bool isLocal) {
        const qint64 memberId = isLocal ? m_room.ownUserId() : userIdFromIdentity(participant.identity);
        if (memberId < 1)
            return;
        // Starting from the existing fields keeps the site's other keys; a new member starts from
        // an empty object.
        QJsonObject fields = index.entries.value(memberId);
        const bool muted = isLocal ? m_room.muted() : participant.microphoneMuted;
        const double level = isLocal ? levels.local : levels.members.value(memberId, 0.0);
        // A participant without a name keeps the one already listed, and the raw identity is shown
        // only when neither exists.
        QString name = participant.name;
        if (name.isEmpty())
            name = Json::text(fields.value(QStringLiteral("display_name")));
        if (name.isEmpty())
            name = participant.identity;
        fields.insert(QStringLiteral("user_id"), memberId);
        fields.insert(QStringLiteral("display_name"), name);
        fields.insert(QStringLiteral("muted"), muted);
        // Speaking is judged on the raw level, not the rounded percentage: 0.058 shows as 6
        // percent but stays below the 0.06 threshold. A muted member never speaks, though his
        // level is still reported.
        fields.insert(QStringLiteral("speaking"), VoiceLevelRules::speaking(muted, level));
        fields.insert(QStringLiteral("audio_level"), VoiceLevelRules::percent(level));
        if (isLocal)
            fields.insert(QStringLiteral("is_self"), true);
        index.put(memberId, fields);
    };
    if (const std::optional<LiveKitParticipant> local = room->localParticipant())
        update(*local, true);
    for (const LiveKitParticipant &participant : room->remoteParticipants())
        update(participant, false);
    m_room.setMembers(index.list());
    m_room.publish();
}

// Reported keys overwrite the stored ones and unreported keys stay, so an entry without a display
// name keeps the old one. The final sync then puts LiveKit's mute flags and levels over the site's
// for each participant present, and publishes.
void VoiceLiveKitTransport::takeHeartbeatPeers(const QJsonArray &list, const VoiceOwnValues &own) {
    EntryIndex index(m_room.members());
    for (const QJsonValue &value : list) {
        if (!value.isObject())
            continue;
        const QJsonObject reported = value.toObject();
        const qint64 memberId = VoicePeerEntry(reported).userId();
        if (memberId < 1)
            continue;
        QJsonObject fields = index.entries.value(memberId);
        for (auto it = reported.begin(); it != reported.end(); ++it)
            fields.insert(it.key(), it.value());
        // The site's report about this user must not overwrite his local state, so these values
        // come from the caller.
        if (memberId == m_room.ownUserId()) {
            fields.insert(QStringLiteral("is_self"), true);
            fields.insert(QStringLiteral("muted"), own.muted);
            fields.insert(QStringLiteral("speaking"), own.speaking);
            fields.insert(QStringLiteral("audio_level"), own.audioLevel);
        }
        index.put(memberId, fields);
    }
    m_room.setMembers(index.list());
    syncLiveKitPeers();
}
