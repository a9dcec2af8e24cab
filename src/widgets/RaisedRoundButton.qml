import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

/// A raised round button as the toolkit draws it, its elevation's shadow drawn by both scene graphs
/// (the toolkit's goes through a shader effect, which the software scene graph leaves out).
RoundButton {
    id: control

    background: PanelBackground {
        implicitWidth: control.Material.buttonHeight
        implicitHeight: control.Material.buttonHeight
        radius: control.radius
        color: !control.enabled ? control.Material.buttonDisabledColor
             : control.checked || control.highlighted ? control.Material.highlightedButtonColor
             : control.Material.buttonColor
        elevation: control.enabled && control.Material.buttonColor.a > 0 ? control.Material.elevation : 0

        Rectangle {
            width: parent.width
            height: parent.height
            radius: control.radius
            visible: enabled && (control.hovered || control.visualFocus)
            color: control.Material.rippleColor
        }
        Rectangle {
            width: parent.width
            height: parent.height
            radius: control.radius
            visible: control.down
            color: control.Material.rippleColor
        }
    }
}
