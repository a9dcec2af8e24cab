import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A voice message inside its message: play/pause, the progress and "MM:SS / MM:SS", on a green-edged
// pill. The player lives and ends with the view.
Rectangle {
    id: root

    property string url

    readonly property color green: "#23A55A"

    implicitWidth: 240
    implicitHeight: 48
    radius: height / 2
    color: ZentroviaTheme.surfaceContainerHighest
    border.width: 1
    border.color: Qt.rgba(0x23 / 255, 0xA5 / 255, 0x5A / 255, 0.35)

    AudioMessagePlayerState {
        id: player
        url: root.url
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 4

        ToolButton {
            objectName: "voicePlayButton"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            padding: 0
            onClicked: player.toggle()
            Accessible.name: player.playing ? qsTr("Pause") : qsTr("Lire")
            contentItem: AppIcon {
                name: player.playing ? "pause" : "play_arrow"
                size: 24
                color: root.green
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 4
                radius: 4
                color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                               ZentroviaTheme.outlineVariant.b, 0.35)
                Rectangle {
                    objectName: "voiceProgress"
                    width: parent.width * player.progress
                    height: parent.height
                    radius: 4
                    color: root.green
                }
            }
            Text {
                objectName: "voiceTime"
                text: player.timeText
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.7
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
}
