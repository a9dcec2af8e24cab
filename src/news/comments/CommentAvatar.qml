import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A commenter's avatar: the picture, 40 × 40 in a circle, or the name's initial (a whole character,
// "?" for a blank name) on a disc of the brand orange while there is none or it cannot load.
Item {
    id: avatar

    property string name
    property string avatarUrl

    width: 40
    height: 40

    Rectangle {
        objectName: "commentAvatarInitialDisc"
        anchors.fill: parent
        radius: 20
        visible: !picture.ready
        color: Qt.rgba(252 / 255, 95 / 255, 32 / 255, 0.18)

        Text {
            objectName: "commentAvatarInitial"
            anchors.centerIn: parent
            text: SiteText.initialOf(avatar.name.trim()) || "?"
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 16
            font.weight: 800
        }
    }
    SiteImage {
        id: picture
        anchors.fill: parent
        radius: 20
        source: avatar.avatarUrl
    }
}
