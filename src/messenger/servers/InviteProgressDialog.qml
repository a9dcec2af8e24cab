import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets

// The wait while the site makes an invitation: a spinner that a tap beside it does not close, though
// Escape does (the late answer is then dropped).
Popup {
    id: dialog
    objectName: "inviteProgressDialog"

    property DialogRequest request

    anchors.centerIn: parent
    modal: true
    focus: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape
    padding: 24
    background: Rectangle {
        radius: 16
        color: ZentroviaTheme.surfaceContainerHigh
    }

    BusyIndicator {
        Material.accent: ZentroviaTheme.progressIndicator
        running: dialog.visible
        Accessible.name: qsTr("Création de l’invitation…")
    }
}
