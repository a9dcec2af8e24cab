import QtQuick
import Zentrovia.Theme

// A server's members by role. This stand-in carries the fields the hub passes: `serverId`, `myRole`
// ("member" when the site gave none), `embedded` and the padding on each side.
Item {
    id: panel
    objectName: "MessengerMembersPanel"

    property var serverId: 0
    property string myRole: "member"
    property bool embedded: false
    property real paddingLeft: 8
    property real paddingTop: 12
    property real paddingRight: 8
    property real paddingBottom: 16

    Text {
        x: panel.paddingLeft
        y: panel.paddingTop
        width: panel.width - panel.paddingLeft - panel.paddingRight
        text: qsTr("Membres")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: ZentroviaTheme.onSurface
        opacity: 0.7
        font.pixelSize: 12
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.6
    }
}
