import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A compact chip of a social or gaming handle (no action).
Rectangle {
    id: handleChip

    property string iconName
    property string label

    implicitWidth: handleRow.implicitWidth + 20
    implicitHeight: 30
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: ZentroviaTheme.outlineVariant
    Row {
        id: handleRow
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: handleChip.iconName
            size: 16
            color: ZentroviaTheme.onSurface
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: handleChip.label
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.labelLarge.size
        }
    }
}
