import QtQuick
import QtQuick.Templates as T

// A sheet or dialog made the first time it opens and kept afterwards: a screen declares several that
// most runs never show, and each would cost its whole tree at start. The popup takes the area the
// holder is declared in as its parent area, as if it were declared there itself.
//   LazyPopup { id: sheet; sourceComponent: AddServerSheet { onChosen: key => hub.choose(key) } }
//   sheet.open(); sheet.close(); sheet.item   // null until the first opening
// The keyboard focus goes back, once the popup has closed, to what held it when it opened.
Loader {
    id: holder

    anchors.fill: parent
    active: false

    property Item returnFocusTo: null
    /// Whether it showed the focus ring (it was reached with the keyboard): it does again.
    property bool returnWithMark: false

    function open() {
        holder.active = true;
        const popup = holder.item as T.Popup;
        if (!popup.visible) {
            holder.returnFocusTo = holder.Window.activeFocusItem;
            const control = holder.returnFocusTo as T.Control;
            holder.returnWithMark = control !== null && control.visualFocus;
        }
        popup.open();
    }
    function close() {
        if (holder.item)
            (holder.item as T.Popup).close();
    }

    Connections {
        target: holder.item as T.Popup
        function onClosed() {
            const back = holder.returnFocusTo;
            holder.returnFocusTo = null;
            if (back && back.visible)
                back.forceActiveFocus(holder.returnWithMark ? Qt.TabFocusReason : Qt.PopupFocusReason);
        }
    }
}
