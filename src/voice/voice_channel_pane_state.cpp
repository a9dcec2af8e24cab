#include "voice/voice_channel_pane_state.h"

#include "services/transient_notifications.h"
#include "utils/app_error.h"
#include "voice/engine/voice_room_service.h"

#include <QPointer>

VoiceChannelPaneState::VoiceChannelPaneState(QObject *parent)
    : QObject(parent), m_engine(std::make_unique<VoiceRoomService>()) {
    connect(m_engine.get(), &VoiceRoomService::changed, this, &VoiceChannelPaneState::onVoiceChanged);
}

VoiceChannelPaneState::~VoiceChannelPaneState() {
    // Leaving the pane leaves the room: a silent leave whose site request outlives the pane.
    disconnect(m_engine.get(), nullptr, this, nullptr);
    m_engine->dispose();
}

void VoiceChannelPaneState::setChannelId(qint64 channelId) {
    if (m_channelId > 0 || channelId == m_channelId)
        return;
    m_channelId = channelId;
    emit channelChanged();
}

void VoiceChannelPaneState::setUserLimit(int userLimit) {
    if (userLimit == m_userLimit)
        return;
    m_userLimit = userLimit;
    m_engine->setMemberLimit(userLimit);
    emit channelChanged();
}

QString VoiceChannelPaneState::limitLineFor(int userLimit) {
    if (userLimit <= 0)
        return {};
    const QString line = tr("Limite : %1 place").arg(userLimit);
    return userLimit >= 2 ? line + QLatin1Char('s') : line;
}

QString VoiceChannelPaneState::statusLine() const {
    return m_shown.joined ? tr("Vous êtes dans le salon vocal")
                          : tr("Rejoignez pour parler avec les membres présents");
}

VoiceChannelPaneState::ButtonMode VoiceChannelPaneState::buttonMode() const {
    if (m_shown.connecting)
        return ButtonMode::Connecting;
    return m_shown.joined ? ButtonMode::Leave : ButtonMode::Join;
}

QString VoiceChannelPaneState::buttonLabel() const {
    switch (buttonMode()) {
    case ButtonMode::Connecting:
        return tr("Connexion…");
    case ButtonMode::Leave:
        return tr("Quitter");
    case ButtonMode::Join:
        break;
    }
    return tr("Rejoindre");
}

QString VoiceChannelPaneState::buttonIcon() const {
    return buttonMode() == ButtonMode::Leave ? QStringLiteral("call_end") : QStringLiteral("call");
}

QString VoiceChannelPaneState::muteIcon() const {
    return m_shown.muted ? QStringLiteral("mic_off") : QStringLiteral("mic");
}

QString VoiceChannelPaneState::muteTooltip() const {
    return m_shown.muted ? tr("Activer le micro") : tr("Couper le micro");
}

void VoiceChannelPaneState::toggleJoin() {
    runToggleJoin();
}

QCoro::Task<> VoiceChannelPaneState::runToggleJoin() {
    VoiceRoomService &engine = *m_engine;
    if (engine.joined() || engine.connecting()) {
        co_await engine.leave();
        co_return;
    }
    QPointer<VoiceChannelPaneState> self(this);
    const qint64 channelId = m_channelId;
    try {
        co_await engine.join(channelId);
    } catch (const std::exception &failure) {
        // A pane that has gone shows nothing (its engine was disposed, which abandons the join).
        if (self)
            TransientNotifications::instance().show(errorDisplay(failure));
    }
}

void VoiceChannelPaneState::toggleMute() {
    const QPointer<VoiceRoomService> engine(m_engine.get());
    [](QPointer<VoiceRoomService> engine, bool muted) -> QCoro::Task<> {
        try {
            co_await engine->setMuted(muted);
        } catch (const std::exception &) {
            // The microphone switch of the mesh does not fail; nothing to show.
        }
    }(engine, !m_engine->muted());
}

void VoiceChannelPaneState::onVoiceChanged() {
    const VoiceRoomService &engine = *m_engine;
    QList<VoicePeerChip> chips;
    const QList<VoicePeerEntry> entries = engine.peers();
    chips.reserve(entries.size());
    for (const VoicePeerEntry &entry : entries)
        chips.append(VoicePeerChip::of(entry, engine.audioLevelFor(entry.userId()), engine.muted()));
    m_peers.setChips(chips);

    const Shown shown{engine.joined(), engine.connecting(), engine.muted(), engine.error()};
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit changed();
}
