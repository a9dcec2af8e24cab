#pragma once

#include <QJsonObject>
#include <QString>
#include <utility>

/// One member in a voice room, as the site sends it in `peers` lists and in a server's voice
/// occupancy, or as the local voice engine builds it for its own member. The entry keeps the whole
/// string-keyed object (the site may send more keys, and the occupancy store compares values as they
/// were received); the accessors read it leniently.
struct VoicePeerEntry {
    QJsonObject fields;

    VoicePeerEntry() = default;
    explicit VoicePeerEntry(QJsonObject object) : fields(std::move(object)) {}

    /// The entry the local engine makes for its own member (`is_self` true).
    static VoicePeerEntry self(qint64 userId, const QString &displayName, const QString &avatarUrl,
                               bool muted, bool speaking, int audioLevel);

    /// `user_id`, numbers truncated; 0 when missing.
    qint64 userId() const;
    QString displayName() const;
    QString avatarUrl() const;
    /// `muted` as a lenient flag (true, 1 or "1").
    bool muted() const;
    /// `speaking` as a lenient flag (true, 1 or "1").
    bool speaking() const;
    /// `audio_level`, 0 to 100 as sent, numbers truncated.
    int audioLevel() const;
    /// True only when `is_self` is present and exactly true.
    bool isSelf() const;

    bool operator==(const VoicePeerEntry &other) const { return fields == other.fields; }
};
