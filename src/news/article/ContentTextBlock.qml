import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// A paragraph or list-item block (the bullet is part of the text): selectable, in the page's body
// style, `bottomGap` below.
Item {
    id: block

    // The inputs every block view has (ContentBlockView sets them all).
    property string text
    property string imageUrl
    property real bottomGap: 16
    property real bodySize: 16.5
    property real bodyLineHeight: 1.8
    property color bodyColor: ZentroviaTheme.onSurface


    implicitHeight: body.implicitHeight + bottomGap

    SelectableText {
        id: body
        objectName: "contentText"
        // As wide as its text (at most the block): a drag beside a short line moves the list
        // instead of selecting.
        width: Math.min(block.width, implicitWidth)
        text: block.text
        color: block.bodyColor
        font.pixelSize: block.bodySize
        lineHeightFactor: block.bodyLineHeight
    }
}
