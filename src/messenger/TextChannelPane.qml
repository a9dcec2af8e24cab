import QtQuick
import QtQuick.Controls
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
    readonly property color brand: "#FC5F20"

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
    function popup(current, component) {
        return current ? current : component.createObject(pane)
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
        reactionPicker.open()
    }
    function showMessageActions(messageId) {
        actionsDialog = popup(actionsDialog, actionsComponent)
        actionsDialog.messageId = messageId
        actionsDialog.pinned = channel.isPinned(messageId)
        actionsDialog.open()
    }
    function openPinnedMessages() {
        pinnedDialog = popup(pinnedDialog, pinnedComponent)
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
                    ToolTip.visible: hovered
                    ToolTip.delay: 400
                    ToolTip.text: pinsButton.tip // own text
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
                    Accessible.name: qsTr("Actualiser")
                    ToolTip.visible: hovered
                    ToolTip.delay: 400
                    ToolTip.text: qsTr("Actualiser")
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
                objectName: "channelLoading"
                anchors.centerIn: parent
                visible: channel.loading && list.count === 0
                running: visible
            }
            Text {
                objectName: "channelError"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                visible: !channel.loading && channel.error !== "" && list.count === 0
                text: channel.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                opacity: 0.8
            }

            ListView {
                id: list
                objectName: "channelMessages"
                anchors.fill: parent
                visible: !(channel.loading && count === 0) && (channel.error === "" || count > 0)
                clip: true
                model: channel.messages
                reuseItems: true
                cacheBuffer: 480
                topMargin: 8
                bottomMargin: 12
                leftMargin: 4
                rightMargin: 4
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                // The newest message is row 0, at the bottom: the list opens there and lays out only
                // what it shows. While the member has not scrolled away from the newest message, the
                // list stays on it as messages arrive and tiles grow (a picture loads).
                verticalLayoutDirection: ListView.BottomToTop
                property bool stick: true
                function atNewest() {
                    const tile = itemAtIndex(0)
                    return tile !== null && tile.mapToItem(list, 0, tile.height).y <= height - bottomMargin + 2
                }
                onMovementEnded: stick = atNewest()
                onContentHeightChanged: if (stick && !moving && !scroll.running) keepAtNewest.restart()
                onCountChanged: if (stick && !moving && !scroll.running) keepAtNewest.restart()
                // The pane itself grows or shrinks (the window, the composer's lines).
                onHeightChanged: if (stick && !moving && !scroll.running) keepAtNewest.restart()

                // After the layout that changed the heights.
                Timer {
                    id: keepAtNewest
                    interval: 0
                    onTriggered: list.toEnd()
                }
                // After the next frame, the sent message laid out.
                Timer {
                    id: endAfterFrame
                    interval: 16
                    onTriggered: {
                        const from = list.contentY
                        list.toEnd()
                        const to = list.contentY
                        list.contentY = from
                        scroll.messageIndex = -1
                        scroll.from = from
                        scroll.to = to
                        scroll.duration = 220
                        scroll.easing.type = Easing.OutQuad
                        scroll.restart()
                    }
                }

                function toEnd() {
                    positionViewAtBeginning()
                    // Qt may leave the newest tile on the list's edge, inside its bottom margin.
                    const tile = itemAtIndex(0)
                    if (tile !== null) {
                        const inside = tile.mapToItem(list, 0, tile.height).y - (height - bottomMargin)
                        if (inside > 0)
                            contentY += inside
                    }
                }

                function scrollToIndex(index) {
                    stick = false
                    const from = contentY
                    positionViewAtIndex(index, ListView.End)
                    const to = contentY
                    contentY = from
                    scroll.messageIndex = index
                    scroll.from = from
                    scroll.to = to
                    scroll.duration = 280
                    scroll.easing.type = Easing.OutCubic
                    scroll.restart()
                }
                function scrollToEndSoon() {
                    stick = true
                    endAfterFrame.restart()
                }

                // Heights below the view are estimates until their tiles exist: the scroll lands
                // exactly once it has run.
                NumberAnimation {
                    id: scroll
                    property int messageIndex: -1
                    target: list
                    property: "contentY"
                    onFinished: {
                        if (messageIndex >= 0) {
                            list.positionViewAtIndex(messageIndex, ListView.End)
                            landing.tries = 0
                            landing.start()
                        } else {
                            list.toEnd()
                        }
                    }
                }
                // Tiles made ahead of the view (the cache buffer) replace estimated heights with
                // real ones and may move the message again: it is put back until it stays.
                Timer {
                    id: landing
                    property int tries: 0
                    interval: 50
                    repeat: true
                    onTriggered: {
                        const tile = list.itemAtIndex(scroll.messageIndex)
                        const off = tile ? Math.abs(tile.mapToItem(list, 0, 0).y) : 0
                        if (++tries >= 12 || off < 1 || list.atYBeginning || list.atYEnd) {
                            stop()
                            return
                        }
                        list.positionViewAtIndex(scroll.messageIndex, ListView.End)
                    }
                }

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

    // The reaction popup: the six reactions in a row at the control that was used.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: reactionPickerComponent
        Popup {
            id: picker
            objectName: "reactionPicker"
            property var messageId: 0
            padding: 6
            modal: false
            focus: true
            background: Rectangle {
                radius: 12
                color: ZentroviaTheme.surfaceContainerHigh
                border.width: 1
                border.color: ZentroviaTheme.outlineVariant
            }
            Row {
                spacing: 0
                Repeater {
                    model: channel.reactionTable
                    delegate: Rectangle {
                        id: pick
                        required property var modelData
                        width: 40
                        height: 40
                        radius: 8
                        color: pickHover.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                           ZentroviaTheme.onSurface.b, 0.08) : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: pick.modelData.emoji
                        Text {
                            anchors.centerIn: parent
                            text: pick.modelData.emoji
                            textFormat: Text.PlainText
                            font.family: RichContent.emojiFamily
                            font.pixelSize: 22
                            lineHeight: 1.0
                        }
                        HoverHandler {
                            id: pickHover
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler {
                            onTapped: {
                                const id = picker.messageId
                                picker.close()
                                channel.react(id, pick.modelData.emoji, pick.modelData.key)
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    // The actions of one message: react, pin or unpin.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: actionsComponent
        Dialog {
            id: actions
            objectName: "messageActions"
            property var messageId: 0
            property bool pinned: false
            anchors.centerIn: parent
            modal: true
            Overlay.modal: ModalScrim {}
            title: qsTr("Actions")
            width: Math.min(pane.width - 32, 380)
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
                        model: channel.reactionTable
                        delegate: Rectangle {
                            id: square
                            required property var modelData
                            width: 44
                            height: 44
                            radius: 12
                            color: ZentroviaTheme.surfaceContainerHighest
                            Accessible.role: Accessible.Button
                            Accessible.name: square.modelData.emoji
                            Text {
                                anchors.centerIn: parent
                                text: square.modelData.emoji
                                textFormat: Text.PlainText
                                font.family: RichContent.emojiFamily
                                font.pixelSize: 22
                            }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            TapHandler {
                                onTapped: {
                                    const id = actions.messageId
                                    actions.close()
                                    channel.react(id, square.modelData.emoji, square.modelData.key)
                                }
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
                    enabled: channel.pinAllowed
                    onClicked: {
                        const id = actions.messageId
                        actions.close()
                        channel.togglePin(id)
                    }
                    contentItem: RowLayout {
                        spacing: 16
                        AppIcon {
                            name: "push_pin"
                            size: 22
                            color: actions.pinned ? pane.brand : ZentroviaTheme.onSurface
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
                                visible: !channel.pinAllowed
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
    }
    // qmllint enable unqualified

    // The pinned messages; a row scrolls to its message.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: pinnedComponent
        Dialog {
            id: pinnedMessages
            objectName: "pinnedMessages"
            anchors.centerIn: parent
            modal: true
            Overlay.modal: ModalScrim {}
            width: Math.min(pane.width - 32, 420 + leftPadding + rightPadding)
            standardButtons: Dialog.NoButton

            header: RowLayout {
                spacing: 8
                AppIcon {
                    Layout.leftMargin: 24
                    Layout.topMargin: 20
                    name: "push_pin"
                    size: 20
                    color: pane.brand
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
                implicitHeight: channel.pinnedCount === 0 ? emptyText.implicitHeight : 360
                Text {
                    id: emptyText
                    objectName: "pinnedEmpty"
                    visible: channel.pinnedCount === 0
                    width: parent.width
                    text: qsTr("Aucun message épinglé pour l’instant.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                }
                ListView {
                    id: pinnedList
                    objectName: "pinnedList"
                    visible: channel.pinnedCount > 0
                    anchors.fill: parent
                    clip: true
                    model: channel.pinned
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
                                channel.scrollToMessage(id)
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
                                visible: channel.pinAllowed
                                Layout.alignment: Qt.AlignTop
                                padding: 0
                                implicitWidth: 32
                                implicitHeight: 32
                                Accessible.name: qsTr("Désépingler")
                                ToolTip.visible: hovered
                                ToolTip.delay: 400
                                ToolTip.text: qsTr("Désépingler")
                                onClicked: {
                                    const id = pinnedRow.modelData.messageId
                                    pinnedMessages.close()
                                    channel.togglePin(id)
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
    }
    // qmllint enable unqualified
}
