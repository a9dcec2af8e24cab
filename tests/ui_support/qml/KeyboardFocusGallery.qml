import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// Gallery: the keyboard's focus marks. view-keyboard-focus+field: a page's text field, switch and
// combo box, the field focused as Tab leaves it; +switch and +combo focus those; +link: a message
// whose first link has the focus; +image: its picture.
Item {
    id: gallery
    property string origin
    property string variant: "field"

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.pageBackground
    }

    ColumnLayout {
        x: 24
        y: 24
        width: Math.min(560, gallery.width - 48)
        spacing: 16

        TextField {
            id: field
            Layout.fillWidth: true
            placeholderText: "Identifiant ou email"
            placeholderTextColor: ZentroviaTheme.placeholderText
            Accessible.name: "Identifiant ou email"
        }
        Switch {
            id: toggle
            text: "Se souvenir de moi"
        }
        ComboBox {
            id: combo
            model: ["Les plus récents", "Les mieux notés"]
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: message.implicitHeight + 24
            color: ZentroviaTheme.pageBackground
            MessageRichContent {
                id: message
                x: 12
                y: 12
                width: parent.width - 24
                keyboardActive: true
                text: "Le test est en ligne : https://www.zentrovia.fr/tests/hollow-knight et le forum https://www.zentrovia.fr/forum"
                imageUrl: gallery.origin + "/wp-content/uploads/demo/carte.png"
                mediaWidth: 240
            }
        }
    }

    BarFocusMark {
        background: ZentroviaTheme.pageBackground
        round: false
        gap: 2
    }

    Timer {
        interval: 300
        running: true
        onTriggered: {
            if (gallery.variant === "switch")
                toggle.forceActiveFocus(Qt.TabFocusReason);
            else if (gallery.variant === "combo")
                combo.forceActiveFocus(Qt.TabFocusReason);
            else if (gallery.variant === "link")
                message.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
            else if (gallery.variant === "image")
                message.nextItemInFocusChain(true).nextItemInFocusChain(true).nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
            else
                field.forceActiveFocus(Qt.TabFocusReason);
        }
    }
}
