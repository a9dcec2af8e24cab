/*
 * Builds the rows of the voice-channel pane and serves them to QML. VoicePeerChip::of() combines a
 * room entry, the engine's level and the local mute into one plain value. setChips() then takes a
 * whole list of such values, and data() reads from the stored copy by role.
 */
#include "voice/voice_peers_model.h"

#include "utils/json_utils.h"
#include "utils/site_origin.h"
#include "voice/engine/voice_level_rules.h"

VoicePeerChip VoicePeerChip::of(const VoicePeerEntry &entry, double level, bool localMuted) {
    VoicePeerChip chip;
    chip.userId = entry.userId();
    // A missing or null name falls back to the placeholder; an empty string does not, it goes
    // through textOf().
    const QJsonValue name = entry.fields.value(QStringLiteral("display_name"));
    chip.displayName = name.isUndefined() || name.isNull() ? QStringLiteral("Membre") : Json::textOf(name);
    chip.avatarUrl = SiteOrigin::remapMediaUrl(entry.avatarUrl());
    chip.isSelf = entry.isSelf();
    // The own chip follows the local mute at once, before the site's list says so.
    chip.muted = entry.muted() || (chip.isSelf && localMuted);
    chip.level = level;
    // The threshold is inclusive: a level exactly at kSpeakingLevel counts as speaking.
    chip.speaking = level >= VoiceLevelRules::kSpeakingLevel;
    return chip;
}

int VoicePeersModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant VoicePeersModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_chips.size())
        return {};
    const VoicePeerChip &chip = m_chips.at(index.row());
    switch (role) {
    case UserIdRole:
        // JavaScript numbers are doubles, which hold whole numbers exactly up to 2^53.
        return double(chip.userId);
    case DisplayNameRole:
        return chip.displayName;
    case AvatarUrlRole:
        return chip.avatarUrl;
    case MutedRole:
        return chip.muted;
    case IsSelfRole:
        return chip.isSelf;
    case LevelRole:
        return chip.level;
    case SpeakingRole:
        return chip.speaking;
    default:
        return {};
    }
}

// Delegates bind to these names; a new role needs an entry here, in Role and in data().
QHash<int, QByteArray> VoicePeersModel::roleNames() const {
    return {{UserIdRole, "userId"},    {DisplayNameRole, "displayName"}, {AvatarUrlRole, "avatarUrl"},
            {MutedRole, "muted"},      {IsSelfRole, "isSelf"},           {LevelRole, "level"},
            {SpeakingRole, "speaking"}};
}

void VoicePeersModel::setChips(const QList<VoicePeerChip> &chips) {
    applyRows(m_chips, chips, [](const VoicePeerChip &chip) { return chip.userId; });
}
