import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The update service's dialogs: the offer of an update and the progress of its download. Texts,
// choices and progress all come from the service's dialog state; this view lays them out and hands
// the member's choice back.
Item {
    id: root
    objectName: "appUpdateDialogHost"

    readonly property AppUpdateDialogState dialogState: AppUpdateService.dialog
    readonly property bool downloading: dialogState !== null
                                        && dialogState.phase === AppUpdateDialogState.Download
    // Made the first time the service has something to show: most runs never show it.
    readonly property Dialog popup: holder.item as Dialog
    // The state the popup was opened for: a popup that closes while its state still stands was
    // closed by the member (a tap outside), not by the service.
    property AppUpdateDialogState openedState

    onDialogStateChanged: {
        if (dialogState) {
            openedState = dialogState
            holder.open()
        } else {
            holder.close()
        }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    LazyPopup {
        id: holder
        sourceComponent: PanelDialog {
            objectName: "appUpdateDialog"

            anchors.centerIn: parent
            width: Math.min(420, root.width - 48)
            modal: true
            Overlay.modal: ModalScrim {}
            title: root.dialogState ? root.dialogState.title : "" // own text
            closePolicy: root.dialogState && root.dialogState.closesOnOutsideTap
                         ? Popup.CloseOnPressOutside | Popup.CloseOnEscape
                         : Popup.NoAutoClose

            onClosed: if (root.openedState !== null && root.openedState === root.dialogState) root.dialogState.dismiss()

            ColumnLayout {
                width: parent.width
                spacing: 8

                // Where nothing can be installed from here the member reads it first, before the offer.
                Label {
                    objectName: "updateDialogNotInstallable"
                    visible: !root.downloading && root.dialogState !== null && !root.dialogState.installable
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    text: root.dialogState ? root.dialogState.footnote : ""
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "updateDialogInstalledLine"
                    visible: !root.downloading
                    Layout.fillWidth: true
                    text: root.dialogState ? root.dialogState.installedLine : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "updateDialogRemoteLine"
                    visible: !root.downloading
                    Layout.fillWidth: true
                    text: root.dialogState ? root.dialogState.remoteLine : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "updateDialogNotes"
                    visible: !root.downloading && root.dialogState !== null && root.dialogState.hasNotes
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: root.dialogState ? root.dialogState.notes : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "updateDialogFootnote"
                    visible: !root.downloading && root.dialogState !== null && root.dialogState.installable
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: root.dialogState ? root.dialogState.footnote : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    opacity: 0.7
                    wrapMode: Text.Wrap
                }

                Item {
                    visible: root.downloading && root.dialogState.indeterminate
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    BusyIndicator {
                        Material.accent: ZentroviaTheme.progressIndicator
                        anchors.centerIn: parent
                        running: parent.visible
                    }
                }
                ProgressBar {
                    objectName: "updateDialogProgress"
                    visible: root.downloading && !root.dialogState.indeterminate
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: root.dialogState ? root.dialogState.progress : 0
                }
                Label {
                    objectName: "updateDialogPercent"
                    visible: root.downloading && !root.dialogState.indeterminate
                    text: root.dialogState ? root.dialogState.percentText : ""
                    textFormat: Text.PlainText
                }
            }

            footer: RowLayout {
                visible: !root.downloading
                spacing: 8

                Item { Layout.fillWidth: true }
                Button {
                    objectName: "updateDialogLaterButton"
                    visible: root.dialogState !== null && root.dialogState.canLater
                    text: root.dialogState ? root.dialogState.laterLabel : "" // own text
                    Layout.bottomMargin: 8
                    flat: true
                    // The labels read as written, not in Material's capitals.
                    font.capitalization: Font.MixedCase
                    onClicked: root.dialogState.chooseLater()
                }
                RaisedButton {
                    objectName: "updateDialogUpdateButton"
                    visible: root.dialogState !== null && root.dialogState.canUpdate
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 8
                    text: root.dialogState ? root.dialogState.updateLabel : "" // own text
                    highlighted: true
                    font.capitalization: Font.MixedCase
                    onClicked: root.dialogState.chooseUpdate()
                }
            }
        }
    }
    // qmllint enable unqualified
}
