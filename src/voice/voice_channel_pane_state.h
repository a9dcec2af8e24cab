#pragma once

#include "utils/json_utils.h"
#include "voice/voice_peers_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <memory>

class VoiceRoomService;

/// The voice-channel pane's state: the room engine of its one channel, what the pane shows of it
/// (status and error lines, the members, the mute and join buttons) and the member's two actions.
/// The pane does not join by itself. When the state goes (the pane ends), the engine leaves the room
/// silently and is disposed.
class VoiceChannelPaneState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The channel's id; a JS number in QML (Qt 6.4's tools know no 64-bit integer property type).
    /// The first id above 0 stays: a pane serves one channel for its whole life.
    Q_PROPERTY(double channelId READ channelIdNumber WRITE setChannelIdNumber NOTIFY channelChanged)
    Q_PROPERTY(int userLimit READ userLimit WRITE setUserLimit NOTIFY channelChanged)
    /// "Limite : 5 places" ("" without a limit).
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY channelChanged)

    Q_PROPERTY(bool joined READ joined NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    /// "Vous êtes dans le salon vocal" in the room, else the invitation to join.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    /// The engine's error ("" for none), shown under the status line.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    /// The join / leave button: its mode, label and icon.
    Q_PROPERTY(ButtonMode buttonMode READ buttonMode NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(QString buttonIcon READ buttonIcon NOTIFY changed)
    /// The mute button (shown in the room only): its icon and tooltip.
    Q_PROPERTY(QString muteIcon READ muteIcon NOTIFY changed)
    Q_PROPERTY(QString muteTooltip READ muteTooltip NOTIFY changed)
    /// The room's members, one chip each.
    Q_PROPERTY(VoicePeersModel *peers READ peers CONSTANT)

public:
    enum class ButtonMode { Join, Connecting, Leave };
    Q_ENUM(ButtonMode)

    explicit VoiceChannelPaneState(QObject *parent = nullptr);
    ~VoiceChannelPaneState() override;

    qint64 channelId() const { return m_channelId; }
    void setChannelId(qint64 channelId);
    double channelIdNumber() const { return double(m_channelId); }
    void setChannelIdNumber(double channelId) { setChannelId(Json::truncatedInt(channelId)); }
    int userLimit() const { return m_userLimit; }
    void setUserLimit(int userLimit);
    QString limitLine() const { return limitLineFor(m_userLimit); }

    bool joined() const { return m_shown.joined; }
    bool connecting() const { return m_shown.connecting; }
    bool muted() const { return m_shown.muted; }
    QString error() const { return m_shown.error; }
    QString statusLine() const;
    ButtonMode buttonMode() const;
    QString buttonLabel() const;
    QString buttonIcon() const;
    QString muteIcon() const;
    QString muteTooltip() const;
    VoicePeersModel *peers() { return &m_peers; }

    /// The join / leave button: leaves when in the room or joining, else joins; a failed join is
    /// shown as a transient notification (and stays in `error`).
    Q_INVOKABLE void toggleJoin();
    /// The mute button.
    Q_INVOKABLE void toggleMute();

    /// "Limite : " with the limit and " place", plural from 2; "" for 0 or less.
    static QString limitLineFor(int userLimit);

    /// Tests: the engine the pane drives.
    VoiceRoomService &engineForTesting() { return *m_engine; }

signals:
    void channelChanged();
    void changed();

private:
    struct Shown {
        bool joined = false;
        bool connecting = false;
        bool muted = false;
        QString error;
        bool operator==(const Shown &) const = default;
    };
    QCoro::Task<> runToggleJoin();
    void onVoiceChanged();

    std::unique_ptr<VoiceRoomService> m_engine;
    qint64 m_channelId = 0;
    int m_userLimit = 0;
    Shown m_shown;
    VoicePeersModel m_peers;
};
