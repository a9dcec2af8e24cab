import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The pinned messages of a channel; a row scrolls to its message. Centred on the pane that opens it.
PanelDialog {
    id: pinnedMessages
    objectName: "pinnedMessages"
    required property TextChannelPaneState channel
    required property color brand
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    width: Math.min(parent.width - 32, 420 + leftPadding + rightPadding)
    standardButtons: Dialog.NoButton

    header: RowLayout {
        spacing: 8
        AppIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            name: "push_pin"
            size: 20
            color: pinnedMessages.brand
        }
        Text {
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: qsTr("Messages épinglés")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 20
            font.weight: Font.Bold
        }
    }

    Item {
        implicitWidth: 420
        implicitHeight: pinnedMessages.channel.pinnedCount === 0 ? emptyText.implicitHeight : 360
        Text {
            id: emptyText
            objectName: "pinnedEmpty"
            visible: pinnedMessages.channel.pinnedCount === 0
            width: parent.width
            text: qsTr("Aucun message épinglé pour l’instant.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
        }
        // The dialog's own id inside the delegate: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        ListView {
            id: pinnedList
            objectName: "pinnedList"
            visible: pinnedMessages.channel.pinnedCount > 0
            anchors.fill: parent
            clip: true
            model: pinnedMessages.channel.pinned
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: pinnedRow
                required property var modelData
                required property int index
                width: ListView.view.width
                padding: 10
                onClicked: {
                    const id = pinnedRow.modelData.messageId
                    pinnedMessages.close()
                    if (id > 0)
                        pinnedMessages.channel.scrollToMessage(id)
                }
                contentItem: RowLayout {
                    spacing: 14
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "push_pin"
                        size: 18
                        color: ZentroviaTheme.onSurface
                        opacity: 0.6
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: pinnedRow.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                        Text {
                            Layout.fillWidth: true
                            text: pinnedRow.modelData.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            color: ZentroviaTheme.onSurface
                            opacity: 0.7
                            font.pixelSize: 13
                        }
                    }
                    ToolButton {
                        visible: pinnedMessages.channel.pinAllowed
                        Layout.alignment: Qt.AlignTop
                        padding: 0
                        implicitWidth: 32
                        implicitHeight: 32
                        Accessible.name: qsTr("Désépingler")
                        PlainToolTip {
                            text: qsTr("Désépingler")
                        }
                        onClicked: {
                            const id = pinnedRow.modelData.messageId
                            pinnedMessages.close()
                            pinnedMessages.channel.togglePin(id)
                        }
                        contentItem: AppIcon {
                            name: "close"
                            size: 18
                            color: ZentroviaTheme.onSurface
                        }
                    }
                }
                Rectangle {
                    visible: pinnedRow.index > 0
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: ZentroviaTheme.divider
                }
            }
        }
        // qmllint enable unqualified
    }

    footer: Item {
        implicitHeight: 52
        Button {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Fermer")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: pinnedMessages.close()
        }
    }
}
