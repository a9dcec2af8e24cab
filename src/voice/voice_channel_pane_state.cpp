#include "voice/voice_channel_pane_state.h"

#include "services/voice_sidebar_presence.h"
#include "utils/json_utils.h"
#include "utils/site_origin.h"

VoiceChannelPaneState::VoiceChannelPaneState(QObject *parent) : QObject(parent) {
    connect(&VoiceSidebarPresence::instance(), &VoiceSidebarPresence::changed, this,
            &VoiceChannelPaneState::readStore);
}

void VoiceChannelPaneState::setChannelId(qint64 channelId) {
    if (channelId == m_channelId)
        return;
    m_channelId = channelId;
    emit channelChanged();
    readStore();
}

void VoiceChannelPaneState::setUserLimit(int userLimit) {
    if (userLimit == m_userLimit)
        return;
    m_userLimit = userLimit;
    emit channelChanged();
}

QString VoiceChannelPaneState::limitLineFor(int userLimit) {
    if (userLimit <= 0)
        return {};
    const QString line = tr("Limite : %1 place").arg(userLimit);
    return userLimit >= 2 ? line + QLatin1Char('s') : line;
}

void VoiceChannelPaneState::readStore() {
    QVariantList members;
    for (const VoicePeerEntry &entry : VoiceSidebarPresence::instance().membersFor(m_channelId)) {
        const QJsonValue name = entry.fields.value(QStringLiteral("display_name"));
        const double level = entry.audioLevel() / 100.0;
        members.append(QVariantMap{
            {QStringLiteral("userId"), entry.userId()},
            {QStringLiteral("displayName"),
             name.isUndefined() || name.isNull() ? QStringLiteral("Membre") : Json::textOf(name)},
            {QStringLiteral("avatarUrl"), SiteOrigin::remapMediaUrl(entry.avatarUrl())},
            {QStringLiteral("muted"), entry.muted()},
            {QStringLiteral("isSelf"), entry.isSelf()},
            {QStringLiteral("speaking"), level >= 0.06},
            {QStringLiteral("level"), level},
        });
    }
    if (members == m_members)
        return;
    m_members = members;
    emit membersChanged();
}
