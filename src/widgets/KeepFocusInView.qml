import QtQuick

// Scrolls `flickable` so that the item under it that takes the keyboard focus is in sight, with
// `margin` px around it (a Tab onto a field below the visible area brings it up).
//   Flickable { id: scroller; ...; KeepFocusInView { flickable: scroller } }
Item {
    id: keeper

    required property Flickable flickable
    property real margin: 16

    function bringIntoView(item) {
        const view = keeper.flickable;
        if (!item || !view)
            return;
        let inside = false;
        for (let up = item.parent; up !== null && !inside; up = up.parent)
            inside = up === view.contentItem;
        if (!inside)
            return;
        const at = item.mapToItem(view.contentItem, 0, 0);
        const top = at.y - keeper.margin;
        const bottom = at.y + item.height + keeper.margin;
        const lowest = Math.max(0, view.contentHeight - view.height);
        if (top < view.contentY)
            view.contentY = Math.max(0, top);
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(lowest, bottom - view.height);
    }

    visible: false
    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() {
            keeper.bringIntoView(keeper.Window.activeFocusItem);
        }
    }
}
