import QtQuick
import Zentrovia.Theme

// The private messages (threads and conversation). This stand-in carries the fields the hub passes:
// `wide` (the split arrangement) and `embedded` (inside the hub, without an application bar).
Item {
    id: screen
    objectName: "PrivateMessagesScreen"

    property bool wide: true
    property bool embedded: false

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Messages privés")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 20
            font.weight: Font.ExtraBold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Vos conversations s’afficheront ici.")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            opacity: 0.6
            font.pixelSize: 14
        }
    }
}
