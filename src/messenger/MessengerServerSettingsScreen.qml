import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A server's settings page. This stand-in carries the fields the hub passes: `serverId`, `server` (the
// server's record as the site sent it) and `myRole`. Before it closes it may set `pageResult` to the
// updated server record, which the hub then shows.
AppPage {
    id: screen
    objectName: "MessengerServerSettingsScreen"

    property var serverId: 0
    property var server: ({})
    property string myRole: "member"
    property var pageResult

    Text {
        anchors.centerIn: parent
        text: qsTr("Paramètres du serveur")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: 22
        font.weight: Font.Black
    }
}
