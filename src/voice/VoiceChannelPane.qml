import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A voice channel's pane. This stand-in carries the fields the hub passes: the channel's id, name,
// icon key and user limit (0 or less: none). The hub gives each channel a pane of its own.
Item {
    id: pane
    objectName: "VoiceChannelPane"

    property var channelId: 0
    property string name
    property string iconKey
    property int userLimit: 0

    Row {
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: ChannelIcons.glyph(pane.iconKey, true)
            size: 22
            color: ZentroviaTheme.onSurface
            opacity: 0.6
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pane.name
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 18
            font.weight: Font.ExtraBold
        }
    }
}
