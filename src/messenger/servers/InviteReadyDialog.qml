import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A new invitation: its link (the code when the site gave no link), its code, and the ways to copy or
// share it.
PanelDialog {
    id: dialog
    objectName: "inviteReadyDialog"

    property DialogRequest request
    property string serverName
    property string url
    property string code

    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 32 : 460)
    modal: true
    focus: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: qsTr("Invitation créée")

    InviteReadyActions {
        id: actions
        serverName: dialog.serverName
        url: dialog.url
        code: dialog.code
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        Text {
            Layout.fillWidth: true
            text: qsTr("Partagez ce lien pour inviter des amis sur « %1 ».").arg(dialog.serverName)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            font.pixelSize: 14
        }
        TextEdit {
            objectName: "inviteLink"
            Layout.fillWidth: true
            Layout.topMargin: 14
            text: actions.link
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            color: ZentroviaTheme.onSurface
            selectionColor: ZentroviaTheme.primaryContainer
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        Text {
            objectName: "inviteCode"
            Layout.topMargin: 8
            text: qsTr("Code : %1").arg(dialog.code)
            textFormat: Text.PlainText
            color: ZentroviaTheme.primary
            font.pixelSize: 13
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.6
        }
        Text {
            Layout.topMargin: 6
            text: qsTr("Valable 7 jours · utilisations illimitées")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            opacity: 0.6
            font.pixelSize: 12
        }
    }

    // Filled, it wears the filled buttons' colours (the highlighted background is theirs).
    component ActionButton: RaisedButton {
        id: actionButton
        property string iconName
        property bool filled: false
        flat: !filled
        highlighted: filled
        font.capitalization: Font.MixedCase
        contentItem: Row {
            spacing: 6
            AppIcon {
                visible: actionButton.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: actionButton.iconName
                size: 18
                color: actionButton.filled ? ZentroviaTheme.filledButtonForeground : ZentroviaTheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: actionButton.text
                textFormat: Text.PlainText
                color: actionButton.filled ? ZentroviaTheme.filledButtonForeground : ZentroviaTheme.primary
                font: actionButton.font
            }
        }
    }

    footer: Flow {
        spacing: 4
        padding: 12
        layoutDirection: Qt.RightToLeft
        ActionButton {
            objectName: "inviteShare"
            text: qsTr("Partager")
            iconName: "share"
            filled: true
            onClicked: actions.share()
        }
        ActionButton {
            objectName: "inviteCopyLink"
            text: qsTr("Copier")
            iconName: "content_copy"
            onClicked: actions.copyLink()
        }
        ActionButton {
            objectName: "inviteCopyCode"
            text: qsTr("Code")
            iconName: "tag"
            onClicked: actions.copyCode()
        }
        ActionButton {
            objectName: "inviteClose"
            text: qsTr("Fermer")
            onClicked: dialog.close()
        }
    }
}
