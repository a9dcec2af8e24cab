import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets

// A question opened from C++ (DialogRequests): a title, a text, "Annuler" and a filled confirmation
// button. The value is true when the member confirmed; any other closing gives none.
PanelDialog {
    id: dialog
    objectName: "confirmDialog"

    property DialogRequest request
    /// The client's own wording (the text may hold a member's name, shown as plain text).
    property string heading
    property string text
    property string confirmLabel

    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    modal: true
    focus: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: dialog.heading // own text

    Text {
        objectName: "confirmText"
        width: parent.width
        text: dialog.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurface
        font.pixelSize: 14
    }

    footer: DialogButtons {
        Button {
            objectName: "confirmCancel"
            text: qsTr("Annuler")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
        RaisedButton {
            objectName: "confirmAccept"
            text: dialog.confirmLabel // own text
            highlighted: true
            font.capitalization: Font.MixedCase
            onClicked: {
                if (dialog.request)
                    dialog.request.finish(true)
                dialog.close()
            }
        }
    }
}
