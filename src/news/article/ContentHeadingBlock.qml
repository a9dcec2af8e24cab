import QtQuick
import Zentrovia.Theme

// A heading block: large title at weight 900, not selectable; 26 above, 12 below.
Item {
    id: block

    // The inputs every block view has (ContentBlockView sets them all).
    property string text
    property string imageUrl
    property real bottomGap: 16
    property real bodySize: 16.5
    property real bodyLineHeight: 1.8
    property color bodyColor: ZentroviaTheme.onSurface


    implicitHeight: 26 + label.implicitHeight + 12

    Text {
        id: label
        objectName: "contentHeading"
        y: 26
        width: block.width
        text: block.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleLarge.size
        font.letterSpacing: ZentroviaTheme.titleLarge.letterSpacing
        font.weight: 900
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.3
        Accessible.role: Accessible.Heading
    }
}
