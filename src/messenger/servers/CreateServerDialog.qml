import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The create-server dialog: the name (120 characters at most, with its counter) and whether the
// server is listed in the directory. "Créer" and Enter hand both to the hub, which refuses a blank
// name (the dialog then stays open).
PanelDialog {
    id: dialog
    objectName: "createServerDialog"

    required property MessengerHubScreenState hubState

    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    focus: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: qsTr("Créer un serveur")

    function submit() {
        if (hubState.submitCreateServer(nameField.text, listed.checked))
            close()
    }

    onAboutToShow: {
        nameField.text = ""
        listed.checked = true
    }
    onOpened: nameField.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 8

        TextField {
            id: nameField
            objectName: "serverNameField"
            Layout.fillWidth: true
            placeholderText: qsTr("ex. Guilde Zentrovia")
            Accessible.name: qsTr("Nom du serveur")
            placeholderTextColor: ZentroviaTheme.placeholderText
            maximumLength: 120
            onAccepted: dialog.submit()
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: qsTr("Nom du serveur")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.65
                font.pixelSize: 12
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "serverNameCounter"
                text: nameField.length + "/120"
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.65
                font.pixelSize: 12
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Lister dans l’annuaire")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: 15
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Visible pour tous — sinon seulement via invitation.")
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: ZentroviaTheme.onSurface
                    opacity: 0.65
                    font.pixelSize: 13
                }
            }
            PlainSwitch {
                id: listed
                objectName: "listedSwitch"
                checked: true
                Accessible.name: qsTr("Lister dans l’annuaire")
            }
        }
    }

    footer: DialogButtons {
        Button {
            objectName: "createServerCancel"
            text: qsTr("Annuler")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
        RaisedButton {
            objectName: "createServerConfirm"
            text: qsTr("Créer")
            highlighted: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.submit()
        }
    }
}
