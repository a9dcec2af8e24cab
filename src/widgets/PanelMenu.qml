import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

/// A menu on the toolkit's panel, with its shadow drawn by both scene graphs.
Menu {
    id: control

    background: PanelBackground {
        implicitWidth: 200
        implicitHeight: control.Material.menuItemHeight
        color: control.Material.dialogColor
        radius: 3
        elevation: 8
    }
}
