import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The sheet that writes a first message to any member, by login or e-mail. `sent` carries the
// recipient's user id as the site found him and the recipient as typed.
BottomSheet {
    id: sheet
    objectName: "composeMessageSheet"

    signal sent(int recipientId, string recipient)

    readonly property alias composeState: compose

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
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 12
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: qsTr("Nouveau message")
            color: ZentroviaTheme.onSurface
            font.pixelSize: 22
        }
        TextField {
            id: recipientField
            objectName: "composeRecipient"
            Layout.fillWidth: true
            placeholderText: qsTr("Pseudo ou e-mail du membre")
            Accessible.name: placeholderText
            placeholderTextColor: ZentroviaTheme.placeholderText
            text: compose.recipient
            readOnly: compose.siteUnreachable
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
                Accessible.name: placeholderText
                placeholderTextColor: ZentroviaTheme.placeholderText
                wrapMode: TextArea.Wrap
                readOnly: compose.siteUnreachable
                text: compose.message
                onTextChanged: if (text !== compose.message) compose.message = text
            }
        }
        FontMetrics {
            id: fontMetrics
            font: messageField.font
        }
        Label {
            objectName: "composeUnreachable"
            Layout.fillWidth: true
            visible: compose.siteUnreachable
            text: qsTr("Le site est injoignable : l’envoi reprendra quand il répondra.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: 13
        }
        RaisedButton {
            id: sendButton
            objectName: "composeSend"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            highlighted: true
            enabled: !compose.sending && !compose.siteUnreachable
            text: compose.sending ? qsTr("Envoi…") : qsTr("Envoyer")
            Material.background: ZentroviaTheme.filledButtonBackground
            Material.foreground: ZentroviaTheme.filledButtonForeground
            onClicked: compose.submit()
            contentItem: Label {
                textFormat: Text.PlainText
                text: sendButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: ZentroviaTheme.filledButtonForeground
                opacity: sendButton.enabled ? 1 : 0.7
                font.pixelSize: 15
                font.weight: Font.ExtraBold
            }
        }
    }
}
