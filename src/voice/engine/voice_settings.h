#pragma once

#include <QString>
#include <chrono>

/// The periods and limits of the voice code. Engines take a copy when they are made, the call
/// controller reads its periods when it starts its timers; tests and the member tool shorten the
/// periods through `setCurrent`.
struct VoiceSettings {
    /// The heartbeat that tells the site the member is still in a mesh room.
    std::chrono::milliseconds meshHeartbeat{8000};
    /// The heartbeat of a room carried by the media server.
    std::chrono::milliseconds liveKitHeartbeat{15000};
    /// The poll of the signals other members sent and of the room's member list.
    std::chrono::milliseconds signalPoll{3500};
    /// The sample of the microphone's and the members' audio levels.
    std::chrono::milliseconds levelSample{400};
    /// A join that has not completed after this long fails (site requests have no time-out).
    std::chrono::milliseconds joinTimeout{20000};
    /// An own offer still unanswered after this many polls, or whose connection is still not up this
    /// many polls after the answer, is withdrawn: a lost or late signal cannot leave two members
    /// waiting for each other.
    int offerPatiencePolls = 3;
    /// The most members a mesh room connects to when its channel sets no member limit: each
    /// connection costs threads and bandwidth, and a full mesh of more does not carry voice anyway.
    int maxMeshPeers = 16;
    /// What is kept of a member's candidates that came before his connection could take them.
    int maxQueuedCandidates = 64;
    /// A candidate line (with its media id) longer than this is no candidate: it is dropped.
    int maxCandidateChars = 2048;
    /// The incoming-call poll, from the first private-message page to the end of the process.
    std::chrono::milliseconds callPoll{3000};
    /// The watch of a call's status, from its first ringing record to its end.
    std::chrono::milliseconds callStatusWatch{2000};
    /// The STUN server of a mesh room whose join reply names no ICE server.
    QString publicStunUrl = QStringLiteral("stun:stun.l.google.com:19302");

    /// What new engines use: the defaults above unless `setCurrent` changed them.
    static VoiceSettings current();
    static void setCurrent(const VoiceSettings &settings);
};
