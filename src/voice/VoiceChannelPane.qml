import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Voice

// A voice channel's pane: its icon, name and limit, whether the member is in the room, the members
// present with their speaking rings, the mute button and the join / leave button. It owns the room
// engine of the one channel it was made for (the hub gives each channel a pane of its own); when the
// pane goes, the member leaves the room.
Item {
    id: pane
    objectName: "VoiceChannelPane"

    property var channelId: 0
    property string name
    property string iconKey
    property int userLimit: 0

    readonly property color secondaryText: Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                   ZentroviaTheme.onSurface.b, 0.65)
    readonly property bool leaving: voice.buttonMode === VoiceChannelPaneState.Leave
    readonly property bool joining: voice.buttonMode === VoiceChannelPaneState.Connecting

    VoiceChannelPaneState {
        id: voice
        channelId: Number(pane.channelId)
        userLimit: pane.userLimit
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, pane.width - 32)
        spacing: 10

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: ChannelIcons.glyph(pane.iconKey, true)
            size: 56
            color: ZentroviaTheme.primary
        }
        Text {
            objectName: "voicePaneName"
            Layout.fillWidth: true
            text: pane.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.headlineSmall.size
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "voicePaneLimit"
            visible: voice.limitLine !== ""
            Layout.alignment: Qt.AlignHCenter
            text: voice.limitLine
            textFormat: Text.PlainText
            color: pane.secondaryText
            font.pixelSize: ZentroviaTheme.labelLarge.size
            font.weight: Font.Bold
        }
        Text {
            objectName: "voicePaneStatus"
            Layout.fillWidth: true
            text: voice.statusLine
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: pane.secondaryText
            font.pixelSize: 14
        }
        Text {
            objectName: "voicePaneError"
            visible: voice.error !== ""
            Layout.fillWidth: true
            text: voice.error
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: ZentroviaTheme.error
            font.pixelSize: 14
        }
        CenteredWrap {
            objectName: "voicePaneMembers"
            visible: chips.count > 0
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                id: chips
                model: voice.peers
                delegate: VoicePeerChip {
                    required property int index
                    required property var userId
                    required displayName
                    required muted
                    required isSelf
                    required avatarUrl
                    required speaking
                    required level
                    objectName: "voiceChip-" + userId
                    width: implicitWidth
                    height: implicitHeight
                }
            }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            spacing: 12

            RaisedRoundButton {
                id: muteButton
                objectName: "voiceMuteButton"
                visible: voice.joined
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                flat: false
                Material.background: ZentroviaTheme.secondaryContainer
                Material.elevation: 0
                Accessible.name: voice.muteTooltip
                PlainToolTip {
                    text: voice.muteTooltip
                }
                onClicked: voice.toggleMute()
                contentItem: AppIcon {
                    name: voice.muteIcon
                    size: 22
                    color: ZentroviaTheme.onSecondaryContainer
                }
            }
            RaisedButton {
                id: joinButton
                objectName: "voiceJoinButton"
                anchors.verticalCenter: parent.verticalCenter
                enabled: !pane.joining
                highlighted: true
                text: voice.buttonLabel // own text
                font.capitalization: Font.MixedCase
                Material.background: pane.leaving ? ZentroviaTheme.error : ZentroviaTheme.filledButtonBackground
                Material.foreground: pane.leaving ? ZentroviaTheme.onError : ZentroviaTheme.filledButtonForeground
                Accessible.name: voice.buttonLabel
                onClicked: voice.toggleJoin()
                contentItem: Row {
                    spacing: 8
                    // Disabled while it connects, the button takes Material's grey fill: the label
                    // then takes the surface's ink (the light ink read at 1.3:1 on the light grey).
                    readonly property color ink: !joinButton.enabled ? ZentroviaTheme.onSurface
                                                 : pane.leaving ? ZentroviaTheme.onError
                                                 : ZentroviaTheme.filledButtonForeground
                    Canvas {
                        objectName: "voiceJoinSpinner"
                        visible: pane.joining
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.lineWidth = 2
                            ctx.lineCap = "round"
                            ctx.strokeStyle = parent.ink
                            ctx.beginPath()
                            ctx.arc(9, 9, 8, 0, 1.5 * Math.PI)
                            ctx.stroke()
                        }
                        RotationAnimator on rotation {
                            running: pane.joining
                            from: 0
                            to: 360
                            duration: 900
                            loops: Animation.Infinite
                        }
                    }
                    AppIcon {
                        objectName: "voiceJoinIcon"
                        visible: !pane.joining
                        anchors.verticalCenter: parent.verticalCenter
                        name: voice.buttonIcon
                        size: 18
                        color: parent.ink
                    }
                    Text {
                        objectName: "voiceJoinLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: voice.buttonLabel
                        textFormat: Text.PlainText
                        color: parent.ink
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
