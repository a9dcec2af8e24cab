import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// Joining a server by invitation: paste a link or a code, check which server it leads to, join it.
// The joined server's id is the dialog's result.
PanelDialog {
    id: dialog
    objectName: "joinInviteDialog"

    property DialogRequest request
    readonly property alias joinState: joinState

    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 32 : 440)
    modal: true
    focus: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: qsTr("Rejoindre un serveur")

    JoinInviteDialogState {
        id: joinState
        text: field.text
        onJoined: serverId => {
            if (dialog.request && serverId > 0)
                dialog.request.finish(serverId)
            dialog.close()
        }
    }

    onOpened: field.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: 0

        Text {
            Layout.fillWidth: true
            text: qsTr("Collez un lien d’invitation Zentrovia ou le code.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            opacity: 0.7
            font.pixelSize: 14
        }
        Text {
            Layout.topMargin: 12
            text: qsTr("Lien ou code")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            opacity: 0.7
            font.pixelSize: 12
        }
        TextField {
            id: field
            objectName: "inviteField"
            Layout.fillWidth: true
            leftPadding: 36
            placeholderText: qsTr("https://…/messenger/invite/Ab12Cd34")
            Accessible.name: qsTr("Lien ou code")
            placeholderTextColor: ZentroviaTheme.placeholderText
            onAccepted: joinState.check()
            AppIcon {
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                name: "link"
                size: 20
                color: ZentroviaTheme.onSurface
                opacity: 0.6
            }
        }
        ProgressBar {
            objectName: "joinProgress"
            visible: joinState.busy
            Layout.fillWidth: true
            Layout.topMargin: 12
            indeterminate: true
        }
        Rectangle {
            objectName: "joinServerBox"
            visible: joinState.serverName !== ""
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: serverLine.implicitHeight + 24
            radius: 10
            color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.12)
            Text {
                id: serverLine
                anchors.fill: parent
                anchors.margins: 12
                text: qsTr("Serveur : %1").arg(joinState.serverName)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: 14
                font.weight: Font.ExtraBold
            }
        }
        Text {
            objectName: "joinError"
            visible: joinState.error !== ""
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: joinState.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.error
            font.pixelSize: 13
        }
    }

    footer: DialogButtons {
        enabled: !joinState.busy
        Button {
            objectName: "joinCancel"
            text: qsTr("Annuler")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
        Button {
            objectName: "joinCheck"
            text: qsTr("Vérifier")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: joinState.check()
        }
        RaisedButton {
            objectName: "joinConfirm"
            text: qsTr("Rejoindre")
            highlighted: true
            font.capitalization: Font.MixedCase
            onClicked: joinState.join()
        }
    }
}
