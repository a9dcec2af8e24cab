#pragma once

#include "models/keyed_list_model.h"
#include "models/voice_peer_entry.h"

#include <QList>
#include <QQmlEngine>
#include <QString>
#include <functional>

/// One member as the voice-channel pane shows him: the values of his chip.
struct VoicePeerChip {
    qint64 userId = 0;
    QString displayName;
    QString avatarUrl;
    /// Muted by the room's list, or the local member as soon as he mutes.
    bool muted = false;
    bool isSelf = false;
    double level = 0.0;
    bool speaking = false;

    bool operator==(const VoicePeerChip &) const = default;

    /// The chip of a room entry: the engine's level of that member and the local mute flag.
    static VoicePeerChip of(const VoicePeerEntry &entry, double level, bool localMuted);
};

/// The room's members for the voice-channel pane, in the room's order, updated by difference on the
/// member id: a level sample that changes nothing emits nothing, one that changes a level updates
/// that row only.
class VoicePeersModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The voice-channel pane's state makes it.")
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        AvatarUrlRole,
        MutedRole,
        IsSelfRole,
        LevelRole,
        SpeakingRole,
    };
    using KeyedListModel::KeyedListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setChips(const QList<VoicePeerChip> &chips);
    const QList<VoicePeerChip> &chips() const { return m_chips; }

private:
    QList<VoicePeerChip> m_chips;
};
