#include "messenger/channel/channel_message_list_model.h"

#include "utils/content_rules.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A text member, "" when absent; an empty text counts as absent for the media URLs.
QString textAt(const QJsonObject &row, const char *key) {
    return Json::text(row.value(QLatin1String(key)));
}

} // namespace

ChannelMessageListModel::ChannelMessageListModel(QObject *parent) : QAbstractListModel(parent) {}

qint64 ChannelMessageListModel::idOf(const QJsonObject &row) {
    const QJsonValue id = row.value(QStringLiteral("id"));
    return id.isDouble() ? static_cast<qint64>(id.toDouble()) : 0;
}

QString ChannelMessageListModel::formatTimestamp(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    if (t.size() >= 16 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-'))
        return t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.left(4) +
               QLatin1Char(' ') + t.mid(11, 5);
    return t.size() < 16 ? t : t.left(16);
}

ChannelMessageListModel::Row ChannelMessageListModel::makeRow(const QJsonObject &json) {
    Row row;
    row.json = json;
    row.id = idOf(json);
    row.key = row.id > 0 ? QStringLiteral("id:%1").arg(row.id)
                         : QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    row.userId = Json::intOf(json.value(QStringLiteral("user_id")));
    const QJsonValue name = json.value(QStringLiteral("display_name"));
    row.displayName = name.isUndefined() || name.isNull() ? QStringLiteral("Membre") : Json::text(name);
    // A whole character: an accented letter or an emoji is not cut in two.
    row.initial = row.displayName.isEmpty() ? QStringLiteral("?")
                                            : ContentRules::leadingCharacters(row.displayName, 1).toUpper();
    if (row.displayName.isEmpty())
        row.displayName = QStringLiteral("Membre");
    row.avatarUrl = SiteOrigin::remapMediaUrl(textAt(json, "avatar_url"));
    row.content = textAt(json, "content");
    row.time = formatTimestamp(textAt(json, "created_at"));
    row.gifUrl = textAt(json, "gif_url");
    row.imageUrl = textAt(json, "image_url");
    row.audioUrl = textAt(json, "audio_url");
    row.videoFileUrl = textAt(json, "video_file_url");
    row.videoUrl = textAt(json, "video_url");
    row.pinned = Json::isTrue(json.value(QStringLiteral("pinned")));
    const QJsonValue status = json.value(QStringLiteral("status"));
    row.status = status.isUndefined() || status.isNull() ? QStringLiteral("offline") : Json::text(status);
    row.username = textAt(json, "username");
    const QJsonValue reactions = json.value(QStringLiteral("reactions"));
    if (reactions.isArray()) {
        for (const QJsonValue &entry : reactions.toArray()) {
            if (!entry.isObject())
                continue;
            const QJsonObject reaction = entry.toObject();
            const QJsonValue count = reaction.value(QStringLiteral("count"));
            row.reactions.append(QVariantMap{
                {QStringLiteral("emoji"), Json::text(reaction.value(QStringLiteral("emoji")))},
                {QStringLiteral("count"), count.isDouble() ? static_cast<qint64>(count.toDouble()) : 0},
                {QStringLiteral("mine"), Json::isTrue(reaction.value(QStringLiteral("me")))},
            });
        }
    }
    return row;
}

int ChannelMessageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChannelMessageListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case MessageIdRole:
        return row.id;
    case UserIdRole:
        return row.userId;
    case DisplayNameRole:
        return row.displayName;
    case InitialRole:
        return row.initial;
    case AvatarUrlRole:
        return row.avatarUrl;
    case ContentRole:
        return row.content;
    case TimeRole:
        return row.time;
    case GifUrlRole:
        return row.gifUrl;
    case ImageUrlRole:
        return row.imageUrl;
    case AudioUrlRole:
        return row.audioUrl;
    case VideoFileUrlRole:
        return row.videoFileUrl;
    case VideoUrlRole:
        return row.videoUrl;
    case PinnedRole:
        return row.pinned;
    case ReactionsRole:
        return row.reactions;
    case StatusRole:
        return row.status;
    case UsernameRole:
        return row.username;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelMessageListModel::roleNames() const {
    return {
        {MessageIdRole, "messageId"},
        {UserIdRole, "userId"},
        {DisplayNameRole, "displayName"},
        {InitialRole, "initial"},
        {AvatarUrlRole, "avatarUrl"},
        {ContentRole, "content"},
        {TimeRole, "time"},
        {GifUrlRole, "gifUrl"},
        {ImageUrlRole, "imageUrl"},
        {AudioUrlRole, "audioUrl"},
        {VideoFileUrlRole, "videoFileUrl"},
        {VideoUrlRole, "videoUrl"},
        {PinnedRole, "pinned"},
        {ReactionsRole, "reactions"},
        {StatusRole, "status"},
        {UsernameRole, "username"},
    };
}

int ChannelMessageListModel::indexOfId(qint64 messageId) const {
    if (messageId <= 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == messageId)
            return i;
    }
    return -1;
}

void ChannelMessageListModel::replaceAt(int index, const Row &row) {
    if (m_rows.at(index).json == row.json)
        return;
    m_rows[index] = row;
    emit dataChanged(this->index(index), this->index(index));
}

ChannelMessageListModel::Prepared ChannelMessageListModel::prepare(QList<QJsonObject> rows) {
    Prepared prepared;
    prepared.rows.reserve(rows.size());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        prepared.rows.append(makeRow(*it));
    prepared.siteRows = std::move(rows);
    return prepared;
}

void ChannelMessageListModel::setRows(const QList<QJsonObject> &rows) {
    if (rows == m_siteRows)
        return;
    apply(prepare(rows));
}

void ChannelMessageListModel::apply(Prepared prepared) {
    if (prepared.siteRows == m_siteRows)
        return;
    m_siteRows = std::move(prepared.siteRows);
    const QList<Row> wanted = std::move(prepared.rows);
    QHash<QString, int> wantedCount;
    for (const Row &row : wanted)
        ++wantedCount[row.key];

    // 1. Rows that are no longer there leave, from the end, a run at a time.
    {
        QHash<QString, int> kept;
        QList<bool> keep(m_rows.size(), false);
        for (int i = 0; i < m_rows.size(); ++i) {
            const QString &key = m_rows.at(i).key;
            if (kept.value(key) < wantedCount.value(key)) {
                ++kept[key];
                keep[i] = true;
            }
        }
        for (int end = static_cast<int>(m_rows.size()) - 1; end >= 0;) {
            if (keep.at(end)) {
                --end;
                continue;
            }
            int start = end;
            while (start > 0 && !keep.at(start - 1))
                --start;
            beginRemoveRows({}, start, end);
            m_rows.remove(start, end - start + 1);
            endRemoveRows();
            end = start - 1;
        }
    }

    // 2. Walk the wanted list: keep, move up or insert each row, then bring its content up to date.
    for (int i = 0; i < wanted.size(); ++i) {
        const Row &target = wanted.at(i);
        if (i < m_rows.size() && m_rows.at(i).key == target.key) {
            replaceAt(i, target);
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).key == target.key) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            replaceAt(i, target);
            continue;
        }
        // Insert a run of new rows at once.
        int runEnd = i;
        while (runEnd + 1 < wanted.size()) {
            const QString &next = wanted.at(runEnd + 1).key;
            bool present = false;
            for (int j = i; j < m_rows.size() && !present; ++j)
                present = m_rows.at(j).key == next;
            if (present)
                break;
            ++runEnd;
        }
        beginInsertRows({}, i, runEnd);
        for (int k = i; k <= runEnd; ++k) {
            m_rows.insert(k, wanted.at(k));
        }
        endInsertRows();
        i = runEnd;
    }

    // 3. Anything left over at the end (only duplicates beyond the wanted count reach here).
    if (m_rows.size() > wanted.size()) {
        beginRemoveRows({}, static_cast<int>(wanted.size()), static_cast<int>(m_rows.size()) - 1);
        m_rows.resize(wanted.size());
        endRemoveRows();
    }
}
