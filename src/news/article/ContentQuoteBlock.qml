import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// A quote block: a box with an orange rule on its left, the text selectable, italic and muted;
// 14 above and below the box.
Item {
    id: block

    // The inputs every block view has (ContentBlockView sets them all).
    property string text
    property string imageUrl
    property real bottomGap: 16
    property real bodySize: 16.5
    property real bodyLineHeight: 1.8
    property color bodyColor: ZentroviaTheme.onSurface


    implicitHeight: 14 + box.height + 14

    Rectangle {
        id: box
        y: 14
        width: block.width
        height: body.implicitHeight + 28
        color: ZentroviaTheme.surfaceContainerLow

        Rectangle {
            width: 4
            height: parent.height
            color: "#FC5F20"
        }

        SelectableText {
            id: body
            objectName: "contentQuote"
            x: 4 + 16
            y: 14
            width: box.width - 4 - 32
            text: block.text
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: block.bodySize
            font.italic: true
            lineHeightFactor: block.bodyLineHeight
        }
    }
}
