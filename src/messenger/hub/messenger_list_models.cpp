/*
 * Feeds QML views with flat lists of servers, channels, voice channels and directory entries. Each
 * model holds a copy of its records in m_rows, and a caller hands setRows a complete new list, not
 * a change to the old one. The shared replace helper passes both lists to applyRows with a
 * function that gives a row's id, then reports a changed count. Reads go the other way: a view
 * asks data for a role, and texts such as badges and icon names are worked out from the row at
 * that moment, so they aren't stored and can't fall out of step with it.
 */
#include "messenger/hub/messenger_list_models.h"

#include "models/channel_icon_catalog.h"
#include "models/record_json.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

namespace {

// Rows keep their place by id; entries without one are told apart by position only.
template <typename Row> auto idOf(const Row &row) {
    return row.id;
}

// A voice row has no id of its own: it wraps a channel, whose id serves as the key. That is why
// idOf can't be used for it.
qint64 voiceRowId(const VoiceChannelRow &row) {
    return row.channel.id;
}

// The apply argument is a lambda from the calling model, which lets this free function reach that
// model's applyRows. Here rows is the model's own m_rows, changed in place, while next is only
// read.
template <typename Model, typename Row>
void replace(Model &model, QList<Row> &rows, const QList<Row> &next, auto apply) {
    // The size has to be taken before apply changes the list. Only a different size emits
    // countChanged: going from 3 rows to 3 others stays silent, while going from 3 to 4 emits
    // once, after the rows are in place.
    const qsizetype before = rows.size();
    apply(rows, next);
    if (rows.size() != before)
        emit model.countChanged();
}

} // namespace

// ---- servers ------------------------------------------------------------------------------------

ServerListModel::ServerListModel(QObject *parent) : KeyedListModel(parent) {}

// A valid parent is a row of this flat list, and rows have no children, so the answer is 0 for it.
// Only the invisible root has the rows.
int ServerListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const {
    // isValid already rules out negative rows, so only the upper bound is left to check, for an
    // index that outlived a shorter list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessengerServer &row = m_rows.at(index.row());
    switch (role) {
    case ServerIdRole:
        return row.id;
    case Qt::DisplayRole:
    case TooltipRole:
        return row.tooltip();
    case IconUrlRole:
        return row.iconUrl;
    case InitialsRole:
        return row.initials();
    default:
        return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks them without a compile error.
// The map replaces Qt's default names, so Qt::DisplayRole answers C++ callers but has no name
// here.
QHash<int, QByteArray> ServerListModel::roleNames() const {
    return {{ServerIdRole, "serverId"},
            {TooltipRole, "tooltip"},
            {IconUrlRole, "iconUrl"},
            {InitialsRole, "initials"}};
}

// Scans the rows in order and stops at the first match; an empty list gives false.
bool ServerListModel::contains(qint64 serverId) const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [serverId](const MessengerServer &row) { return row.id == serverId; });
}

void ServerListModel::setRows(const QList<MessengerServer> &rows) {
    replace(*this, m_rows, rows,
            [this](auto &current, const auto &next) { applyRows(current, next, idOf<MessengerServer>); });
}

// ---- channels -----------------------------------------------------------------------------------

ChannelListModel::ChannelListModel(QObject *parent) : KeyedListModel(parent) {}

int ChannelListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessengerChannel &row = m_rows.at(index.row());
    switch (role) {
    case ChannelIdRole:
        return row.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case TypeRole:
        return row.type;
    case IconKeyRole:
        return row.icon;
    case IconNameRole:
        // The icon is resolved on each read from the stored key and on whether the channel is a
        // voice one, while IconKeyRole gives the key untouched.
        return ChannelIconCatalog::resolve(row.icon, row.isVoice()).name;
    case UserLimitRole:
        return row.userLimit;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{ChannelIdRole, "channelId"}, {NameRole, "name"},         {TypeRole, "type"},
            {IconKeyRole, "iconKey"},     {IconNameRole, "iconName"}, {UserLimitRole, "userLimit"}};
}

void ChannelListModel::setRows(const QList<MessengerChannel> &rows) {
    replace(*this, m_rows, rows,
            [this](auto &current, const auto &next) { applyRows(current, next, idOf<MessengerChannel>); });
}

// ---- voice channels -----------------------------------------------------------------------------

VoiceOccupant VoiceOccupant::fromEntry(const VoicePeerEntry &entry) {
    VoiceOccupant occupant;
    occupant.userId = entry.userId();
    // Only an absent or null name becomes "Membre"; any other value goes through Json::textOf.
    const QJsonValue name = entry.fields.value(QStringLiteral("display_name"));
    occupant.displayName =
        name.isUndefined() || name.isNull() ? QStringLiteral("Membre") : Json::textOf(name);
    occupant.avatarUrl = SiteOrigin::remapMediaUrl(entry.avatarUrl());
    occupant.muted = entry.muted();
    // Either sign is enough: the entry's own flag, or a level above 5. A level of exactly 5
    // without the flag does not count as speaking.
    occupant.speaking = entry.speaking() || entry.audioLevel() > 5;
    // Scales the level so that 100 becomes 1. A field that yields no number counts as 0.
    occupant.level =
        RecordJson::realLenient(entry.fields.value(QStringLiteral("audio_level"))).value_or(0) / 100;
    return occupant;
}

// The keys are the property names QML sees on each element of the occupants role.
QVariantMap VoiceOccupant::toMap() const {
    return {{QStringLiteral("userId"), userId},       {QStringLiteral("displayName"), displayName},
            {QStringLiteral("avatarUrl"), avatarUrl}, {QStringLiteral("muted"), muted},
            {QStringLiteral("speaking"), speaking},   {QStringLiteral("level"), level}};
}

// A limit of 0 or less means no limit: the badge is then the bare count, or empty when nobody is
// there, and never full. With a limit of 5, 2 occupants give "2/5", not full; 5 give "5/5", full,
// and so would 6.
VoiceBadge VoiceBadge::of(int userLimit, int count) {
    if (userLimit <= 0)
        return {count >= 1 ? QString::number(count) : QString(), false};
    return {QStringLiteral("%1/%2").arg(count).arg(userLimit), count >= userLimit};
}

VoiceChannelListModel::VoiceChannelListModel(QObject *parent) : KeyedListModel(parent) {}

int VoiceChannelListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VoiceChannelListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const VoiceChannelRow &row = m_rows.at(index.row());
    const MessengerChannel &channel = row.channel;
    switch (role) {
    case ChannelIdRole:
        return channel.id;
    case Qt::DisplayRole:
    case NameRole:
        return channel.name;
    case TypeRole:
        return channel.type;
    case IconKeyRole:
        return channel.icon;
    case IconNameRole:
        // Every row here is shown as a voice channel, so the flag is fixed, whatever the channel's
        // type text says.
        return ChannelIconCatalog::resolve(channel.icon, true).name;
    case UserLimitRole:
        return channel.userLimit;
    case VoiceCountRole:
        // The count, the badge and the occupants role all derive from the same list, so a change
        // of occupants alters several roles of the row at once.
        return int(row.occupants.size());
    case BadgeTextRole:
        return VoiceBadge::of(channel.userLimit, int(row.occupants.size())).text;
    case BadgeFullRole:
        return VoiceBadge::of(channel.userLimit, int(row.occupants.size())).full;
    // Builds a new list of maps on each read, in the order the row holds its occupants. QML gets
    // copies, so changing them does not touch the model.
    case OccupantsRole: {
        QVariantList list;
        for (const VoiceOccupant &occupant : row.occupants)
            list.append(occupant.toMap());
        return list;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> VoiceChannelListModel::roleNames() const {
    return {{ChannelIdRole, "channelId"},   {NameRole, "name"},           {TypeRole, "type"},
            {IconKeyRole, "iconKey"},       {IconNameRole, "iconName"},   {UserLimitRole, "userLimit"},
            {VoiceCountRole, "voiceCount"}, {BadgeTextRole, "badgeText"}, {BadgeFullRole, "badgeFull"},
            {OccupantsRole, "occupants"}};
}

// Occupants are part of the row, so someone joining or leaving a channel also comes through here,
// with the full list of rows. Keying by channel id lets the row be recognised as the same one
// although its content differs.
void VoiceChannelListModel::setRows(const QList<VoiceChannelRow> &rows) {
    replace(*this, m_rows, rows,
            [this](auto &current, const auto &next) { applyRows(current, next, voiceRowId); });
}

// ---- directory ----------------------------------------------------------------------------------

DirectoryListModel::DirectoryListModel(QObject *parent) : KeyedListModel(parent) {}

int DirectoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DirectoryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessengerDirectoryServer &row = m_rows.at(index.row());
    switch (role) {
    case ServerIdRole:
        return row.id;
    case Qt::DisplayRole:
    case TitleRole:
        return row.cardTitle();
    case IconUrlRole:
        return row.iconUrl;
    case BannerUrlRole:
        return row.bannerUrl;
    case InitialsRole:
        return row.initials();
    case VoiceOnlineRole:
        return row.voiceOnline;
    case MemberCountRole:
        return row.memberCount;
    case JoinedRole:
        return row.joined;
    default:
        return {};
    }
}

QHash<int, QByteArray> DirectoryListModel::roleNames() const {
    return {{ServerIdRole, "serverId"},       {TitleRole, "title"},       {IconUrlRole, "iconUrl"},
            {BannerUrlRole, "bannerUrl"},     {InitialsRole, "initials"}, {VoiceOnlineRole, "voiceOnline"},
            {MemberCountRole, "memberCount"}, {JoinedRole, "joined"}};
}

// Same path as the other models, keyed by server id, so an entry whose joined state or member
// count changed is still matched to its existing row.
void DirectoryListModel::setRows(const QList<MessengerDirectoryServer> &rows) {
    replace(*this, m_rows, rows, [this](auto &current, const auto &next) {
        applyRows(current, next, idOf<MessengerDirectoryServer>);
    });
}
