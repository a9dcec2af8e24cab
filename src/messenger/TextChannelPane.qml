import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A text channel's pane: its messages and the composer. This stand-in carries the fields the hub
// passes: the channel's id, name and icon key, and `canPin` (the member manages the server).
Item {
    id: pane
    objectName: "TextChannelPane"

    property var channelId: 0
    property string name
    property string iconKey
    property bool canPin: false

    Row {
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: ChannelIcons.glyph(pane.iconKey, false)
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
