import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Voice

// A voice channel's pane: its icon, name and limit, the members present (from the occupancy store)
// and the join button, which stays disabled here: this pane joins no room. It serves the one
// channel it was made for; the hub gives each channel a pane of its own.
Item {
    id: pane
    objectName: "VoiceChannelPane"

    property var channelId: 0
    property string name
    property string iconKey
    property int userLimit: 0

    readonly property color muted: Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                           ZentroviaTheme.onSurface.b, 0.65)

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
            font.pixelSize: 24
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "voicePaneLimit"
            visible: voice.limitLine !== ""
            Layout.alignment: Qt.AlignHCenter
            text: voice.limitLine
            textFormat: Text.PlainText
            color: pane.muted
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Rejoignez pour parler avec les membres présents")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: pane.muted
            font.pixelSize: 14
        }
        Flow {
            objectName: "voicePaneMembers"
            visible: voice.members.length > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            Layout.preferredWidth: Math.min(parent.width, implicitWidth)
            spacing: 10
            Repeater {
                model: voice.members
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    width: chipRow.implicitWidth + 20
                    height: 44
                    radius: 22
                    color: ZentroviaTheme.surfaceContainerHighest
                    border.width: 1
                    border.color: chip.modelData.isSelf
                                  ? Qt.rgba(ZentroviaTheme.primary.r, ZentroviaTheme.primary.g, ZentroviaTheme.primary.b, 0.5)
                                  : Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                            ZentroviaTheme.outlineVariant.b, 0.4)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 8
                        SpeakingAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 16
                            name: chip.modelData.displayName
                            avatarUrl: chip.modelData.avatarUrl
                            speaking: chip.modelData.speaking && !chip.modelData.muted
                            level: chip.modelData.level
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.displayName + (chip.modelData.isSelf ? qsTr(" (vous)") : "")
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.modelData.muted ? "mic_off" : "mic"
                            size: 16
                            color: chip.modelData.muted ? ZentroviaTheme.error : "#23A55A"
                        }
                    }
                }
            }
        }
        Button {
            objectName: "voiceJoinButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            enabled: false
            highlighted: true
            text: qsTr("Rejoindre")
            font.capitalization: Font.MixedCase
            icon.source: ""
            contentItem: Row {
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "call"
                    size: 18
                    color: ZentroviaTheme.onSurface
                    opacity: 0.5
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Rejoindre")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    opacity: 0.5
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
