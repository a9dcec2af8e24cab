import QtQuick
import Zentrovia.Theme

// The focus ring of the toolkit's controls under its parent (a bar in the brand colour, a page),
// where Material's own faint focus tint reads at about 1.1:1: one ring, declared once, drawn around
// whichever control under its parent has the keyboard focus.
//   ToolBar { ...; BarFocusMark { background: ZentroviaTheme.appBarBackground } }
Rectangle {
    id: mark

    /// The bar's colour, that the ring must stand out from.
    property color background: ZentroviaTheme.appBarBackground
    property real gap: 1
    /// Areas under the parent that mark their own controls (a page's bar inside a marked page).
    property list<Item> skip
    /// Round ends, for a bar's round buttons; false: the corners of a page's fields, switches and
    /// tabs.
    property bool round: true

    // A control that draws its own ring says so with a `marksOwnFocus` property. Text fields are no
    // controls: they tell how the focus came by its reason.
    readonly property Item focused: {
        const item = mark.Window.activeFocusItem;
        if (!item || item.marksOwnFocus === true)
            return null;
        const field = item.placeholderText !== undefined && item.focusReason !== undefined;
        const byTab = item.focusReason === Qt.TabFocusReason || item.focusReason === Qt.BacktabFocusReason;
        if (item.visualFocus !== true && !(field && byTab))
            return null;
        for (let up = item.parent; up !== null; up = up.parent) {
            for (let i = 0; i < mark.skip.length; ++i) {
                if (up === mark.skip[i])
                    return null;
            }
            if (up === mark.parent)
                return item;
        }
        return null;
    }
    property rect area: Qt.rect(0, 0, 0, 0)

    function place() {
        const item = mark.focused;
        mark.area = item ? item.mapToItem(mark.parent, 0, 0, item.width, item.height) : Qt.rect(0, 0, 0, 0);
    }
    onFocusedChanged: place()
    // The control may move under the ring (a list or a page scrolls to it): the ring follows at
    // each frame while it is shown.
    Connections {
        target: mark.focused ? mark.Window.window : null
        function onAfterAnimating() {
            mark.place();
        }
    }

    visible: focused !== null
    x: area.x - gap
    y: area.y - gap
    width: area.width + 2 * gap
    height: area.height + 2 * gap
    radius: round ? Math.min(width, height) / 2 : 4 + gap
    color: "transparent"
    border.width: 2
    border.color: ZentroviaTheme.inkOn(background)
    z: 100
}
