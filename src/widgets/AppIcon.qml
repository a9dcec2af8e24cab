import QtQuick
import Zentrovia.Widgets

// One glyph of the Material Icons font, named as in the icon set ("close", "light_mode"); the
// outlined and rounded names draw their base glyph. Decorative: the control or the text beside it
// names what it stands for, so the tree does not read its private-use character.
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
    Accessible.ignored: true
}
