import QtQuick
import Zentrovia.Theme

// A small label chip (a genre, a platform): outlined, its text on one line.
Rectangle {
    id: chip

    property string text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: ZentroviaTheme.outlineVariant

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.labelMedium.size
        font.weight: ZentroviaTheme.labelMedium.weight
    }
}
