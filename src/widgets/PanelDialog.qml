import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

/// A dialog on the toolkit's panel, with its shadow drawn by both scene graphs.
Dialog {
    id: control

    background: PanelBackground {
        color: control.Material.dialogColor
        radius: 2
        elevation: 24
    }
}
