import QtQuick
import QtQuick.Templates as T

// A sheet or dialog made the first time it opens and kept afterwards: a screen declares several that
// most runs never show, and each would cost its whole tree at start. The popup takes the area the
// holder is declared in as its parent area, as if it were declared there itself.
//   LazyPopup { id: sheet; sourceComponent: AddServerSheet { onChosen: key => hub.choose(key) } }
//   sheet.open(); sheet.close(); sheet.item   // null until the first opening
Loader {
    id: holder

    anchors.fill: parent
    active: false

    function open() {
        holder.active = true;
        (holder.item as T.Popup).open();
    }
    function close() {
        if (holder.item)
            (holder.item as T.Popup).close();
    }
}
