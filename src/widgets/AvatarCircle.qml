import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A member's round avatar: the picture at `source` (a site image, with the site's image headers), or
// the upper-cased first character of `name` on the brand orange while there is none, in the ink
// that reads on it.
Item {
    id: avatar

    property real size: 32
    property string name
    property string source

    width: size
    height: size

    Rectangle {
        id: initialDisc
        anchors.fill: parent
        radius: width / 2
        color: "#FC5F20"
        visible: !picture.ready

        Text {
            anchors.centerIn: parent
            text: SiteText.initialOf(avatar.name) || "?"
            // The name beside the avatar is read; its letter alone is not.
            Accessible.ignored: true
            textFormat: Text.PlainText
            color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
            // A small circle (a speaking member's ring shrinks it) keeps a letter that reads.
            font.pixelSize: Math.max(9, avatar.size * 0.42)
            font.weight: Font.ExtraBold
        }
    }

    SiteImage {
        id: picture
        anchors.fill: parent
        radius: avatar.size / 2
        source: avatar.source
    }
}
