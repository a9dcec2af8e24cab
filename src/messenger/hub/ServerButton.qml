import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// One server of the rail or the strip: its picture covering the tile (corners 14 px when selected,
// 22 px otherwise) or, without one or when it fails to load, its initials.
RailButton {
    id: serverButton

    property string iconUrl
    property string initials

    // Made only for a server with a picture: many have none, and the rail holds one per server.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Loader {
        id: picture
        readonly property bool shown: item !== null && (item as SiteImage).ready
        anchors.fill: parent
        active: serverButton.iconUrl !== ""
        visible: shown
        sourceComponent: SiteImage {
            source: serverButton.iconUrl
            radius: serverButton.selected ? 14 : 22
        }
    }
    // qmllint enable unqualified
    Text {
        anchors.centerIn: parent
        visible: !picture.shown
        text: serverButton.initials
        textFormat: Text.PlainText
        // The light ink reads on the navy tile, not on the orange of the selected one.
        color: serverButton.selected ? ZentroviaTheme.inkOn(serverButton.tileColor) : "#F7F9FC"
        font.pixelSize: 13
        font.weight: Font.ExtraBold
    }
}
