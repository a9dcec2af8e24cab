/*
 * Holds the values typed into the channel editor and turns them into a checked result. The type
 * comes first, then start() fills in the initial values, the setters follow the typing, and
 * confirm() packs result() into a map. On the opener's side fromVariant() unpacks that map, so its
 * keys must stay the same as those in toMap().
 */
#include "messenger/servers/channel_editor_form.h"

#include "utils/json_utils.h"

#include <algorithm>

std::optional<ChannelEditorResult> ChannelEditorResult::fromVariant(const QVariant &value) {
    const QVariantMap map = value.toMap();
    // toMap() always writes "name", so its absence marks a value that is no result. The limit is
    // taken as it comes: its range is kept by result().
    if (!value.isValid() || !map.contains(QStringLiteral("name")))
        return std::nullopt;
    return ChannelEditorResult{map.value(QStringLiteral("icon")).toString(),
                               map.value(QStringLiteral("name")).toString(),
                               map.value(QStringLiteral("userLimit")).toInt()};
}

QVariantMap ChannelEditorResult::toMap() const {
    return {{QStringLiteral("icon"), icon},
            {QStringLiteral("name"), name},
            {QStringLiteral("userLimit"), userLimit}};
}

ChannelEditorForm::ChannelEditorForm(QObject *parent) : QObject(parent) {}

// Changes only the type: a name or icon that start() already filled in stays.
void ChannelEditorForm::setType(const QString &type) {
    if (type == m_type)
        return;
    m_type = type;
    emit formChanged();
}

QString ChannelEditorForm::namePrefix() const {
    return m_type == QLatin1String("text") ? QStringLiteral("# ") : QString();
}

void ChannelEditorForm::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit formChanged();
}

void ChannelEditorForm::setLimitText(const QString &text) {
    if (text == m_limitText)
        return;
    m_limitText = text;
    emit formChanged();
}

void ChannelEditorForm::setSelectedKey(const QString &key) {
    if (key == m_selectedKey)
        return;
    m_selectedKey = key;
    emit formChanged();
}

void ChannelEditorForm::start(const QString &initialName, const QString &initialIcon, int initialUserLimit) {
    // voice() reads m_type, so the type must be set by now. With blank values, "voice" gives
    // "salon-vocal" and "volume_up"; other types give "nouveau-salon" and "tag".
    m_name = !initialName.isEmpty() ? initialName.left(kNameLength)
             : voice()              ? QStringLiteral("salon-vocal")
                                    : QStringLiteral("nouveau-salon");
    // No limit shows as an empty field, which result() reads back as 0.
    m_limitText = initialUserLimit < 1 ? QString() : QString::number(initialUserLimit);
    const QString icon = initialIcon.trimmed();
    m_selectedKey = !icon.isEmpty() ? icon : voice() ? QStringLiteral("volume_up") : QStringLiteral("tag");
    emit formChanged();
}

std::optional<ChannelEditorResult> ChannelEditorForm::result() const {
    const QString name = m_name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    int userLimit = 0;
    const QString limit = m_limitText.trimmed();
    if (voice() && !limit.isEmpty()) {
        // A text that is not a whole number gives 0; a number is held to 0..8.
        const qint64 parsed = Json::parseInteger(limit).value_or(0);
        // Clamped as 64 bits before the cast, so a huge number cannot wrap round in an int. A
        // typed "12" gives 8.
        userLimit = int(std::clamp<qint64>(parsed, 0, kMaxUserLimit));
    }
    return ChannelEditorResult{m_selectedKey, name, userLimit};
}

QVariant ChannelEditorForm::confirm() const {
    const std::optional<ChannelEditorResult> done = result();
    return done ? QVariant(done->toMap()) : QVariant();
}
