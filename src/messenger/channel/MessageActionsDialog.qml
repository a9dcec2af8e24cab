import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The actions of one channel message: react, pin or unpin. Centred on the pane that opens it.
PanelDialog {
    id: actions
    objectName: "messageActions"
    required property TextChannelPaneState channel
    required property color brand
    property var messageId: 0
    property bool pinned: false
    anchors.centerIn: parent
    modal: true
    Overlay.modal: ModalScrim {}
    title: qsTr("Actions")
    width: Math.min(parent.width - 32, 380)
    standardButtons: Dialog.NoButton

    ColumnLayout {
        width: parent.width
        spacing: 0
        Text {
            text: qsTr("Réagir")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 14
            font.weight: Font.ExtraBold
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 8
            Repeater {
                model: actions.channel.reactionTable
                delegate: Rectangle {
                    id: square
                    required property var modelData
                    width: 44
                    height: 44
                    radius: 12
                    color: ZentroviaTheme.surfaceContainerHighest
                    Text {
                        anchors.centerIn: parent
                        text: square.modelData.emoji
                        textFormat: Text.PlainText
                        font.family: RichContent.emojiFamily
                        font.pixelSize: 22
                    }
                    PressArea {
                        name: qsTr("Réagir avec %1").arg(square.modelData.emoji)
                        markBackground: ZentroviaTheme.surfaceContainerHigh
                        markRadius: square.radius
                        onActivated: {
                            const id = actions.messageId
                            actions.close()
                            actions.channel.react(id, square.modelData.emoji, square.modelData.key)
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
        ItemDelegate {
            id: pinRow
            objectName: "actionsPin"
            Layout.fillWidth: true
            Layout.topMargin: 12
            padding: 0
            enabled: actions.channel.pinAllowed
            onClicked: {
                const id = actions.messageId
                actions.close()
                actions.channel.togglePin(id)
            }
            contentItem: RowLayout {
                spacing: 16
                AppIcon {
                    name: "push_pin"
                    size: 22
                    color: actions.pinned ? actions.brand : ZentroviaTheme.onSurface
                    opacity: pinRow.enabled ? 1 : 0.38
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: actions.pinned ? qsTr("Désépingler") : qsTr("Épingler le message")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurface
                        opacity: pinRow.enabled ? 1 : 0.38
                        font.pixelSize: 15
                    }
                    Text {
                        objectName: "actionsPinReserved"
                        visible: !actions.channel.pinAllowed
                        text: qsTr("Réservé aux admins")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurface
                        opacity: 0.5
                        font.pixelSize: 12
                    }
                }
            }
        }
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
            onClicked: actions.close()
        }
    }
}
