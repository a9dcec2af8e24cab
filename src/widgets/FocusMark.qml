import QtQuick
import Zentrovia.Theme

// The keyboard focus ring: 2 px in the ink that reads on what lies around the marked item (so it
// stands out at 3:1 or more from the unfocused look in both themes), 3 px outside the item. It marks
// its parent while the parent has the active focus, or while `shown` says so (a list's current row).
// A negative gap draws it inside the item, where the view around it clips.
Rectangle {
    property bool shown: parent ? parent.activeFocus : false
    /// What the ring is drawn on: the surface around the marked item.
    property color background: ZentroviaTheme.pageBackground
    property real gap: 3
    /// The marked item's own corner radius: the ring follows it.
    property real cornerRadius: 0

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown
    radius: cornerRadius > 0 ? Math.max(0, cornerRadius + gap) : 0
    color: "transparent"
    border.width: 2
    border.color: ZentroviaTheme.inkOn(background)
    z: 100
    Accessible.ignored: true
}
