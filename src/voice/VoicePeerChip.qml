import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// One member in the voice-channel pane: a pill with his ringing picture, his name (" (vous)" on the
// own chip, which has a primary-coloured border) and his microphone, crossed out in red when muted.
Rectangle {
    id: chip

    property string displayName
    property bool muted: false
    property bool isSelf: false
    property string avatarUrl
    property bool speaking: false
    property real level: 0

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: ZentroviaTheme.surfaceContainerHighest
    border.width: 1
    border.color: isSelf ? Qt.rgba(ZentroviaTheme.primary.r, ZentroviaTheme.primary.g, ZentroviaTheme.primary.b, 0.5)
                         : Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                   ZentroviaTheme.outlineVariant.b, 0.4)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        SpeakingAvatar {
            objectName: "chipAvatar"
            anchors.verticalCenter: parent.verticalCenter
            radius: 16
            name: chip.displayName
            avatarUrl: chip.avatarUrl
            speaking: chip.speaking && !chip.muted
            level: chip.level
        }
        Text {
            objectName: "chipName"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.displayName + (chip.isSelf ? qsTr(" (vous)") : "")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        AppIcon {
            objectName: "chipMicrophone"
            anchors.verticalCenter: parent.verticalCenter
            name: chip.muted ? "mic_off" : "mic"
            size: 16
            color: chip.muted ? ZentroviaTheme.error : "#23A55A"
        }
    }
}
