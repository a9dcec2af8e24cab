import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A text channel: the header (icon, name, pinned messages, refresh), the messages and the composer.
// The hub builds one pane per channel (keyed by its id) with the fields below; the messages come
// from the cache at once and from the site, again every 15 s in the foreground.
Item {
    id: pane
    objectName: "TextChannelPane"

    property var channelId: 0
    property string name
    property string iconKey
    property bool canPin: false

    readonly property alias paneState: channel
    readonly property color brand: ZentroviaTheme.primary

    TextChannelPaneState {
        id: channel
        // qmllint disable
        channelId: pane.channelId // a 64-bit integer, a type Qt 6.4's qmllint does not know
        // qmllint enable
        name: pane.name
        iconKey: pane.iconKey
        canPin: pane.canPin
        onScrollToIndex: index => list.scrollToIndex(index)
        onScrollToEnd: list.scrollToEndSoon()
    }

    // The popups are made at their first use: a pane opens with its messages and nothing more.
    property QtObject reactionPicker: null
    property QtObject actionsDialog: null
    property QtObject pinnedDialog: null
    // The keyboard focus goes back, once a popup has closed, to what held it when it opened.
    property Item returnFocusTo: null
    property bool returnWithMark: false
    function popup(current, component) {
        if (current)
            return current
        const made = component.createObject(pane)
        made.closed.connect(() => {
            // A popup may close as the pane goes (the channel left while it was open).
            if (!pane)
                return
            const back = pane.returnFocusTo
            pane.returnFocusTo = null
            if (back && back.visible)
                back.forceActiveFocus(pane.returnWithMark ? Qt.TabFocusReason : Qt.PopupFocusReason)
        })
        return made
    }
    function keepFocus() {
        returnFocusTo = pane.Window.activeFocusItem
        const control = returnFocusTo as Control
        returnWithMark = control !== null && control.visualFocus
    }

    /// The reaction popup beside the control that was used, or the actions when it is not laid out.
    function showReactionPicker(anchor, messageId) {
        if (!anchor || !anchor.visible || !anchor.Window.window) {
            showMessageActions(messageId)
            return
        }
        reactionPicker = popup(reactionPicker, reactionPickerComponent)
        const at = anchor.mapToItem(pane, 0, 0)
        reactionPicker.messageId = messageId
        reactionPicker.x = Math.max(0, Math.min(at.x, pane.width - reactionPicker.implicitWidth))
        reactionPicker.y = Math.max(0, Math.min(at.y, pane.height - reactionPicker.implicitHeight))
        keepFocus()
        reactionPicker.open()
    }
    function showMessageActions(messageId) {
        actionsDialog = popup(actionsDialog, actionsComponent)
        actionsDialog.messageId = messageId
        actionsDialog.pinned = channel.isPinned(messageId)
        keepFocus()
        actionsDialog.open()
    }
    function openPinnedMessages() {
        pinnedDialog = popup(pinnedDialog, pinnedComponent)
        keepFocus()
        pinnedDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        Rectangle {
            objectName: "channelHeader"
            Layout.fillWidth: true
            implicitHeight: 48
            color: ZentroviaTheme.surface
            z: 1
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.bottom
                height: 1
                color: ZentroviaTheme.divider
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 6
                spacing: 8
                AppIcon {
                    name: channel.iconGlyph
                    size: 20
                    color: ZentroviaTheme.onSurface
                    opacity: 0.75
                }
                Text {
                    objectName: "channelName"
                    Layout.fillWidth: true
                    text: pane.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                ToolButton {
                    id: pinsButton
                    objectName: "pinsButton"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    padding: 0
                    readonly property string tip: channel.pinnedCount > 0
                        ? qsTr("Messages épinglés (%1)").arg(channel.pinnedCount) : qsTr("Messages épinglés")
                    Accessible.name: tip
                    PlainToolTip {
                        text: pinsButton.tip
                    }
                    onClicked: pane.openPinnedMessages()
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            name: "push_pin"
                            size: 22
                            color: channel.pinnedCount > 0 ? pane.brand : ZentroviaTheme.onSurface
                            opacity: channel.pinnedCount > 0 ? 1 : 0.7
                        }
                        Rectangle {
                            objectName: "pinsBadge"
                            visible: channel.pinnedCount > 0
                            x: parent.width / 2 + 2
                            y: 4
                            width: Math.max(16, childrenRect.width + 8)
                            height: 16
                            radius: 8
                            color: ZentroviaTheme.error
                            Text {
                                anchors.centerIn: parent
                                text: channel.pinnedCount
                                textFormat: Text.PlainText
                                color: ZentroviaTheme.onError
                                font.pixelSize: 10
                                font.weight: Font.ExtraBold
                            }
                        }
                    }
                }
                ToolButton {
                    objectName: "refreshButton"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    padding: 0
                    Accessible.name: qsTr("Actualiser les messages")
                    PlainToolTip {
                        text: qsTr("Actualiser")
                    }
                    onClicked: channel.load(false)
                    contentItem: AppIcon {
                        name: "refresh"
                        size: 22
                        color: ZentroviaTheme.onSurface
                        opacity: 0.8
                    }
                }
            }
        }

        // Body.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                Material.accent: ZentroviaTheme.progressIndicator
                objectName: "channelLoading"
                anchors.centerIn: parent
                visible: channel.status === LoadState.Loading
                running: visible
            }
            Text {
                objectName: "channelError"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                visible: channel.status === LoadState.Failed
                text: channel.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                opacity: 0.8
            }

            ChannelMessageList {
                id: list
                objectName: "channelMessages"
                anchors.fill: parent
                visible: channel.status === LoadState.Ready || channel.status === LoadState.Empty
                model: channel.messages

                // qmllint disable unqualified
                delegate: ChannelMessageTile {
                    id: messageTile
                    width: ListView.view.width - 8
                    onMore: pane.showMessageActions(messageTile.messageId)
                    onShowReactionPicker: anchor => pane.showReactionPicker(anchor, messageTile.messageId)
                    onReact: emoji => channel.react(messageTile.messageId, emoji, "")
                    onTogglePin: channel.togglePin(messageTile.messageId)
                }
                // qmllint enable unqualified
            }
        }

        MessageComposerBar {
            objectName: "channelComposer"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            Layout.topMargin: 4
            host: channel
            sheetArea: pane
            hintText: qsTr("Envoyer un message dans #%1").arg(pane.name)
        }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: reactionPickerComponent
        ReactionPickerPopup {
            channel: pane.paneState
        }
    }
    Component {
        id: actionsComponent
        MessageActionsDialog {
            channel: pane.paneState
            brand: pane.brand
        }
    }
    Component {
        id: pinnedComponent
        PinnedMessagesDialog {
            channel: pane.paneState
            brand: pane.brand
        }
    }
    // qmllint enable unqualified
}
