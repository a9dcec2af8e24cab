import QtQuick
import Zentrovia.Widgets

// One glyph of the Material Icons font, named as in the icon set ("close", "light_mode"); the
// outlined and rounded names draw their base glyph.
Text {
    id: icon

    property string name
    property real size: 24

    width: size
    height: size
    text: MaterialIcons.glyph(name)
    textFormat: Text.PlainText
    font.family: MaterialIcons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
