import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets

// Gallery: the toolkit's raised controls (left) beside the client's panels that stand in for them
// (right): buttons, a switch, a drop-down choice, an open menu and an open dialog. With the software
// scene graph the left column loses its panels; the right one draws alike with both.
Item {
    id: gallery
    property string origin
    property string variant

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.pageBackground
    }

    Column {
        x: 40
        y: 30
        width: 380
        spacing: 16

        Text {
            text: "Boîte à outils"
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 15
            font.weight: 700
        }
        Row {
            spacing: 12
            Button {
                text: "Annuler"
            }
            Button {
                text: "Créer"
                highlighted: true
            }
            RoundButton {
                text: "+"
                highlighted: true
            }
        }
        Switch {
            text: "Afficher mes réseaux"
            checked: true
        }
        ComboBox {
            width: 220
            model: ["Publique", "Privée"]
        }
        Item {
            width: 380
            height: 420

            Menu {
                visible: true
                closePolicy: Popup.NoAutoClose
                MenuItem {
                    text: "Accueil"
                }
                MenuItem {
                    text: "Communauté"
                }
            }
            Dialog {
                y: 150
                width: 320
                visible: true
                modal: false
                closePolicy: Popup.NoAutoClose
                title: "Messages épinglés"
                standardButtons: Dialog.Close
                Label {
                    text: "Aucun message épinglé."
                    textFormat: Text.PlainText
                }
            }
        }
    }

    Column {
        x: 480
        y: 30
        width: 380
        spacing: 16

        Text {
            text: "Panneaux du client"
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 15
            font.weight: 700
        }
        Row {
            spacing: 12
            RaisedButton {
                text: "Annuler"
            }
            RaisedButton {
                text: "Créer"
                highlighted: true
            }
            RaisedRoundButton {
                text: "+"
                highlighted: true
            }
        }
        PlainSwitch {
            text: "Afficher mes réseaux"
            checked: true
        }
        PanelComboBox {
            width: 220
            model: ["Publique", "Privée"]
        }
        Item {
            width: 380
            height: 420

            PanelMenu {
                visible: true
                closePolicy: Popup.NoAutoClose
                MenuItem {
                    text: "Accueil"
                }
                MenuItem {
                    text: "Communauté"
                }
            }
            PanelDialog {
                y: 150
                width: 320
                visible: true
                modal: false
                closePolicy: Popup.NoAutoClose
                title: "Messages épinglés"
                standardButtons: Dialog.Close
                Label {
                    text: "Aucun message épinglé."
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
