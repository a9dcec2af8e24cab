import QtQuick

// Gives `target` the keyboard focus when `when` becomes true while nothing in the window holds it (at
// start, or after what had it went away), so that a page opens on its main field or list and the
// first key pressed lands there.
Item {
    id: first

    property Item target: parent
    property bool when: target !== null && target.visible

    // Nothing holds the focus: no item, a hidden one (the page below a pushed one), or what holds
    // the target (the window's root, the page stack).
    function free(holder) {
        if (holder === null || !holder.visible)
            return true;
        for (let up = first.target; up !== null; up = up.parent) {
            if (up === holder)
                return true;
        }
        return false;
    }
    function offer() {
        if (first.when && first.target && free(first.Window.activeFocusItem))
            first.target.forceActiveFocus(Qt.OtherFocusReason);
    }

    visible: false
    // Once the change that made `when` true has settled (a list's delegates, a page's transition).
    onWhenChanged: later.restart()
    Component.onCompleted: later.restart()
    Timer {
        id: later
        interval: 0
        onTriggered: first.offer()
    }
}
