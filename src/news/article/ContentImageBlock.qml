import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// An image block: the picture full width at its own proportions, corners rounded 8, 16 above and
// below. While it loads a 16:9 area keeps its place; when it cannot load, an area 140 high with a
// broken-image icon.
Item {
    id: block

    // The inputs every block view has (ContentBlockView sets them all).
    property string text
    property string imageUrl
    property real bottomGap: 16
    property real bodySize: 16.5
    property real bodyLineHeight: 1.8
    property color bodyColor: ZentroviaTheme.onSurface


    implicitHeight: 16 + picture.height + 16

    Rectangle {
        anchors.fill: picture
        visible: picture.loading
        radius: 8
        color: ZentroviaTheme.surfaceContainerHigh
    }

    SiteImage {
        id: picture
        objectName: "contentImage"
        y: 16
        width: block.width
        height: ready ? implicitHeight : failed ? 140 : Math.round(width * 9 / 16)
        naturalHeight: true
        radius: 8
        source: block.imageUrl
        fallback: ImageFallback {
            objectName: "contentImageFallback"
            radius: 8
        }
    }
}
