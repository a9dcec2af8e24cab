/*
 * Feeds three lists to the views: servers, channels and directory entries. Each model holds its
 * rows in m_rows, answers data() from them by role and gives those roles their QML names. New
 * content comes in through setRows(), which goes through the shared replace(): it lets the model's
 * applyRows() bring the old rows to the new ones, keyed by id, and then signals a changed count. A
 * new role needs both a case in data() and an entry in roleNames().
 */
#include "messenger/messenger_list_models.h"

#include "models/channel_icon_catalog.h"

namespace {

// Rows keep their place by id; entries without one are told apart by position only.
template <typename Row> auto idOf(const Row &row) {
    return row.id;
}

// Runs `apply` on the live rows and then reports a changed length. Going from 3 rows to 5 emits
// countChanged; swapping 3 rows for 3 others does not, so a listener to that signal alone misses
// changed content.
template <typename Model, typename Row>
void replace(Model &model, QList<Row> &rows, const QList<Row> &next, auto apply) {
    // Read before `apply`, which changes `rows` in place; afterwards the old length is gone.
    const qsizetype before = rows.size();
    apply(rows, next);
    if (rows.size() != before)
        emit model.countChanged();
}

} // namespace

// ---- servers ------------------------------------------------------------------------------------

ServerListModel::ServerListModel(QObject *parent) : KeyedListModel(parent) {}

// A valid parent is itself a row, and rows of a flat list have no children. Giving the size there
// would make a tree view find the same list under each row.
int ServerListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const {
    // isValid() already rules out negative rows; the second test catches an index kept from a time
    // when the list was longer.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessengerServerEntry &row = m_rows.at(index.row());
    switch (role) {
    case ServerIdRole:
        return row.id;
    // The standard display role shares the tooltip text, so a view that knows no custom roles
    // still has something to show.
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

// Delegates bind to these strings, so a renamed one fails when the QML runs, not when this
// compiles. Qt::DisplayRole has no entry and so cannot be reached by name.
QHash<int, QByteArray> ServerListModel::roleNames() const {
    return {{ServerIdRole, "serverId"},
            {TooltipRole, "tooltip"},
            {IconUrlRole, "iconUrl"},
            {InitialsRole, "initials"}};
}

// Walks the rows one by one and stops at the first match; an empty list gives false.
bool ServerListModel::contains(qint64 serverId) const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [serverId](const MessengerServerEntry &row) { return row.id == serverId; });
}

void ServerListModel::setRows(const QList<MessengerServerEntry> &rows) {
    // The lambda gets m_rows by reference as `current`, so applyRows() works on the model's own
    // list and not on a copy.
    replace(*this, m_rows, rows, [this](auto &current, const auto &next) {
        applyRows(current, next, idOf<MessengerServerEntry>);
    });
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
        // The icon name is worked out at each read from the stored key and whether the channel is
        // a voice one. IconKeyRole above gives the stored key untouched, for code that needs the
        // channel's own value.
        return ChannelIconCatalog::resolve(row.icon, row.isVoice()).name;
    case UserLimitRole:
        return row.userLimit;
    default:
        return {};
    }
}

// "iconKey" and "iconName" are not interchangeable: the first is the raw key, the second what the
// catalogue made of it.
QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{ChannelIdRole, "channelId"}, {NameRole, "name"},         {TypeRole, "type"},
            {IconKeyRole, "iconKey"},     {IconNameRole, "iconName"}, {UserLimitRole, "userLimit"}};
}

void ChannelListModel::setRows(const QList<MessengerChannel> &rows) {
    replace(*this, m_rows, rows,
            [this](auto &current, const auto &next) { applyRows(current, next, idOf<MessengerChannel>); });
}

// ---- directory ----------------------------------------------------------------------------------

DirectoryListModel::DirectoryListModel(QObject *parent) : KeyedListModel(parent) {}

int DirectoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Title and initials are computed from the entry at each read; the other roles hand out its fields
// as stored.
QVariant DirectoryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessengerDirectoryEntry &row = m_rows.at(index.row());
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

void DirectoryListModel::setRows(const QList<MessengerDirectoryEntry> &rows) {
    // Keyed by server id like the server list, so an entry whose counts or joined state changed is
    // still matched to its old row.
    replace(*this, m_rows, rows, [this](auto &current, const auto &next) {
        applyRows(current, next, idOf<MessengerDirectoryEntry>);
    });
}
