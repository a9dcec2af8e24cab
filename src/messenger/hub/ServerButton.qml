import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// One server of the rail or the strip: its picture covering the tile (corners 14 px when selected,
// 22 px otherwise) or, without one or when it fails to load, its initials.
RailButton {
    id: serverButton

    property string iconUrl
    property string initials

    SiteImage {
        id: picture
        anchors.fill: parent
        visible: serverButton.iconUrl !== "" && ready
        source: serverButton.iconUrl
        radius: serverButton.selected ? 14 : 22
    }
    Text {
        anchors.centerIn: parent
        visible: !picture.visible
        text: serverButton.initials
        textFormat: Text.PlainText
        // The light ink reads on the navy tile, not on the orange of the selected one.
        color: serverButton.selected ? ZentroviaTheme.inkOn(serverButton.tileColor) : "#F7F9FC"
        font.pixelSize: 13
        font.weight: Font.ExtraBold
    }
}
