import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The sheet that writes a first message to any member, by login or e-mail. `sent` carries the
// recipient's user id as the site found him and the recipient as typed.
Popup {
    id: sheet
    objectName: "composeMessageSheet"

    signal sent(int recipientId, string recipient)

    readonly property alias composeState: compose

    parent: Overlay.overlay
    modal: true
    focus: true
    x: (parent ? parent.width - width : 0) / 2
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 640) : 640
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalScrim {}

    background: Rectangle {
        color: ZentroviaTheme.surfaceContainerLow
        radius: 16
        // Square bottom corners: the sheet stands on the window's bottom edge.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: parent.color
        }
    }

    // Each opening starts empty.
    onAboutToShow: {
        compose.recipient = "";
        compose.message = "";
    }
    onOpened: recipientField.forceActiveFocus()

    ComposeMessageSheetState {
        id: compose
        onSent: (recipientId, recipient) => sheet.sent(recipientId, recipient)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // The sheet's drag handle.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            width: 36
            height: 4
            radius: 2
            color: ZentroviaTheme.onSurface
            opacity: 0.3
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 24
            spacing: 12

            Label {
                text: qsTr("Nouveau message")
                color: ZentroviaTheme.onSurface
                font.pixelSize: 22
            }
            TextField {
                id: recipientField
                objectName: "composeRecipient"
                Layout.fillWidth: true
                placeholderText: qsTr("Pseudo ou e-mail du membre")
                text: compose.recipient
                onTextEdited: compose.recipient = text
            }
            ScrollView {
                Layout.fillWidth: true
                // Three lines high, growing to six.
                Layout.preferredHeight: Math.min(Math.max(messageField.implicitHeight, 3 * fontMetrics.lineSpacing + 32),
                                                 6 * fontMetrics.lineSpacing + 32)
                TextArea {
                    id: messageField
                    objectName: "composeMessage"
                    placeholderText: qsTr("Message")
                    wrapMode: TextArea.Wrap
                    text: compose.message
                    onTextChanged: if (text !== compose.message) compose.message = text
                }
            }
            FontMetrics {
                id: fontMetrics
                font: messageField.font
            }
            Button {
                objectName: "composeSend"
                Layout.fillWidth: true
                highlighted: true
                enabled: !compose.sending
                text: compose.sending ? qsTr("Envoi…") : qsTr("Envoyer")
                Material.background: ZentroviaTheme.filledButtonBackground
                Material.foreground: ZentroviaTheme.filledButtonForeground
                onClicked: compose.submit()
            }
        }
    }
}
