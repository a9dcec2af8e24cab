import QtQuick
import Zentrovia.Widgets

/// A soft dark shade behind a light text laid over a picture, where a blurred shadow of the glyphs
/// would need a shader effect (which the software scene graph leaves out): a nine-patch under the
/// text's lines, drawn the same with both scene graphs. Made a child of the text it shades.
BoxShadow {
    /// The text shaded; its lines start at its left edge.
    required property Text label

    z: -1
    width: label.contentWidth
    height: label.contentHeight
    radius: 6
}
