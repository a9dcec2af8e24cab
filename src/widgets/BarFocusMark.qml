import QtQuick
import Zentrovia.Theme

// The focus ring of the controls of a bar (an application bar in the brand colour, where Material's
// own faint focus tint reads at about 1.1:1): one ring, declared once in the bar, drawn around
// whichever control under its parent has the keyboard focus.
//   ToolBar { ...; BarFocusMark { background: ZentroviaTheme.appBarBackground } }
Rectangle {
    id: mark

    /// The bar's colour, that the ring must stand out from.
    property color background: ZentroviaTheme.appBarBackground
    property real gap: 1

    readonly property Item focused: {
        const item = mark.Window.activeFocusItem;
        if (!item || item.visualFocus !== true)
            return null;
        for (let up = item.parent; up !== null; up = up.parent) {
            if (up === mark.parent)
                return item;
        }
        return null;
    }
    readonly property rect area: focused ? focused.mapToItem(mark.parent, 0, 0, focused.width, focused.height)
                                         : Qt.rect(0, 0, 0, 0)

    visible: focused !== null
    x: area.x - gap
    y: area.y - gap
    width: area.width + 2 * gap
    height: area.height + 2 * gap
    radius: Math.min(width, height) / 2
    color: "transparent"
    border.width: 2
    border.color: ZentroviaTheme.inkOn(background)
    z: 100
}
