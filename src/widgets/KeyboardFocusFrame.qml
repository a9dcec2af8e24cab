import QtQuick
import Zentrovia.Theme

// The focus mark of an item that takes the keyboard without being a control (a card, a picture, a
// name that opens something): a 2 px ring in the brand colour just outside it, which stands out at
// 3:1 or more from every surface of both themes. Put it inside the item it marks.
Rectangle {
    property Item target: parent
    property real cornerRadius: 8
    /// How far the ring lies outside the item; negative inside it (an item whose view clips).
    property real outset: 3

    x: -outset
    y: -outset
    width: target ? target.width + 2 * outset : 0
    height: target ? target.height + 2 * outset : 0
    z: 100
    radius: Math.max(0, cornerRadius + outset)
    color: "transparent"
    border.width: 2
    border.color: ZentroviaTheme.primary
    visible: target !== null && target.activeFocus
    Accessible.ignored: true
}
