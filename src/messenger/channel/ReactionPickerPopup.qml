import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The reaction popup of a channel message: the six reactions in a row, placed by the pane at the
// control that was used.
Popup {
    id: picker
    objectName: "reactionPicker"
    required property TextChannelPaneState channel
    property var messageId: 0
    padding: 6
    modal: false
    focus: true
    background: Rectangle {
        objectName: "reactionPickerBackground"
        radius: 12
        color: ZentroviaTheme.surfaceContainerHigh
        border.width: 1
        border.color: ZentroviaTheme.outlineVariant
        // Not modal, so no dim lies under it to keep the tap on a reaction from reaching the message
        // beneath (see ModalScrim): it stops here.
        TapHandler {
            gesturePolicy: TapHandler.WithinBounds
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        }
    }
    Row {
        spacing: 0
        Repeater {
            model: picker.channel.reactionTable
            delegate: Rectangle {
                id: pick
                required property var modelData
                required property int index
                width: 40
                height: 40
                radius: 8
                color: pickPress.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                   ZentroviaTheme.onSurface.b, 0.08) : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: pick.modelData.emoji
                    textFormat: Text.PlainText
                    font.family: RichContent.emojiFamily
                    font.pixelSize: 22
                    lineHeight: 1.0
                }
                PressArea {
                    id: pickPress
                    name: qsTr("Réagir avec %1").arg(pick.modelData.emoji)
                    markBackground: ZentroviaTheme.surfaceContainerHigh
                    markRadius: pick.radius
                    // The first reaction takes the focus: the picker opens from the keyboard too.
                    focus: pick.index === 0
                    onActivated: {
                        const id = picker.messageId
                        picker.close()
                        picker.channel.react(id, pick.modelData.emoji, pick.modelData.key)
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }
}
