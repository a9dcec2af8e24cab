import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Voice
import Zentrovia.Messenger

// One private conversation with another member: the messages as bubbles, the composer, the other
// member's online flag, his mini-profile and the call button. A page of its own, or embedded in the
// split view of the private messages (a compact header, no call bar of its own, narrower bubbles).
// `sent` is the screen's onSent callback.
Item {
    id: screen
    objectName: "PrivateConversationScreen"

    property int otherUserId: 0
    property string otherName
    property string avatarUrl
    property bool isOnline: false
    property bool embedded: false

    signal sent

    readonly property alias conversation: conversation
    readonly property color onlineGreen: "#23A55A"
    readonly property color brandOrange: ZentroviaTheme.primary

    PrivateConversationScreenState {
        id: conversation
        otherUserId: screen.otherUserId
        otherName: screen.otherName
        avatarUrl: screen.avatarUrl
        isOnline: screen.isOnline
        embedded: screen.embedded
        onSent: screen.sent()
        onScrollToEndRequested: scrollToEnd.restart()
    }

    // After the next frame, once the new rows are laid out: jump to the last message. Pictures that
    // finish loading afterwards make their bubbles taller; the list stays at the end for them until
    // the member scrolls.
    Timer {
        id: scrollToEnd
        interval: 0
        onTriggered: {
            messageList.stickToEnd = true;
            messageList.positionViewAtEnd();
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.pageBackground
    }

    // The member's state in its colour ("En ligne" in green), or "Hors ligne" in the muted colour,
    // on the page's colour (the app bar gives it a chip of that colour).
    component StatusLine: Label {
        property bool online
        property color statusColor: "#23A55A"

        textFormat: Text.PlainText
        color: online ? MemberPresence.textColor(statusColor, ZentroviaTheme.pageBackground) : ZentroviaTheme.onSurface
        opacity: online ? 1 : 0.6
        font.pixelSize: 12
        font.weight: Font.Medium
    }

    component CallButton: ToolButton {
        id: callButton
        property color iconColor: ZentroviaTheme.appBarForeground

        objectName: "voiceCallButton"
        Accessible.name: qsTr("Appel vocal")
        PlainToolTip {
            text: qsTr("Appel vocal")
        }
        contentItem: AppIcon {
            name: "call"
            size: 22
            color: callButton.iconColor
            opacity: callButton.enabled ? 1 : 0.38
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The page's application bar: back, the other member as one tap target, the call button.
        ToolBar {
            objectName: "conversationAppBar"
            visible: !screen.embedded
            Layout.fillWidth: true
            Layout.preferredHeight: ZentroviaTheme.appBarHeight
            background: Rectangle {
                color: ZentroviaTheme.appBarBackground
            }
            BarFocusMark {}

            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: 4
                spacing: 0

                ToolButton {
                    objectName: "backButton"
                    visible: AppNavigator.depth > 1
                    onClicked: AppNavigator.pop()
                    Accessible.name: qsTr("Retour")
                    PlainToolTip {
                        text: qsTr("Retour")
                    }
                    contentItem: AppIcon {
                        name: "arrow_back"
                        size: 24
                        color: ZentroviaTheme.appBarForeground
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 8

                    Rectangle {
                        id: titleTarget
                        objectName: "conversationTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(parent.width, titleRow.implicitWidth + 12)
                        height: titleRow.implicitHeight + 8
                        radius: 8
                        color: titleTap.pressed ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                          ZentroviaTheme.onSurface.b, 0.08)
                                                : "transparent"

                        RowLayout {
                            id: titleRow
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            spacing: 10

                            // A ring in the bar's ink keeps the letter avatar apart from a bar of the
                            // same orange.
                            Rectangle {
                                Layout.preferredWidth: 36
                                Layout.preferredHeight: 36
                                radius: 18
                                color: ZentroviaTheme.appBarForeground
                                AvatarCircle {
                                    anchors.centerIn: parent
                                    size: 32
                                    name: screen.otherName
                                    source: conversation.shownAvatarUrl
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: screen.otherName
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: ZentroviaTheme.appBarTitle
                                    font.pixelSize: 15
                                    font.weight: Font.ExtraBold
                                }
                                // On a chip of the page's colour: the status colours stay legible on
                                // the brand-coloured bar.
                                Rectangle {
                                    implicitWidth: barStatus.implicitWidth + 10
                                    implicitHeight: barStatus.implicitHeight + 2
                                    radius: height / 2
                                    color: ZentroviaTheme.pageBackground
                                    StatusLine {
                                        id: barStatus
                                        objectName: "conversationStatus"
                                        anchors.centerIn: parent
                                        online: conversation.online
                                        statusColor: conversation.statusColor
                                        text: conversation.statusText
                                    }
                                }
                            }
                        }

                        PressArea {
                            id: titleTap
                            enabled: screen.otherUserId >= 1
                            name: qsTr("Profil de %1").arg(screen.otherName)
                            markBackground: ZentroviaTheme.appBarBackground
                            markRadius: 8
                            onActivated: conversation.openMiniProfile()
                        }
                    }
                }

                CallButton {
                    enabled: conversation.canCall
                    onClicked: conversation.startVoiceCall()
                }
            }
        }

        DmCallOverlay {
            Layout.fillWidth: true
            visible: !screen.embedded && DmCallController.hasCall
            controller: DmCallController
            myUserId: conversation.myUserId
        }

        // The split view's compact header.
        Rectangle {
            objectName: "conversationHeader"
            visible: screen.embedded
            Layout.fillWidth: true
            Layout.preferredHeight: headerRow.implicitHeight + 24
            color: "transparent"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                               ZentroviaTheme.outlineVariant.b, 0.5)
            }

            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 12

                AvatarCircle {
                    size: 40
                    name: screen.otherName
                    source: conversation.shownAvatarUrl
                    PressArea {
                        enabled: screen.otherUserId >= 1
                        name: qsTr("Profil de %1").arg(screen.otherName)
                        markBackground: ZentroviaTheme.pageBackground
                        markRadius: width / 2
                        onActivated: conversation.openMiniProfile()
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: screen.otherName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    StatusLine {
                        objectName: "conversationStatus"
                        online: conversation.online
                        statusColor: conversation.statusColor
                        text: conversation.statusText
                    }
                    // The same card as the avatar before it, which is its key stop.
                    objectName: "conversationNameBlock"
                    TapHandler {
                        enabled: screen.otherUserId >= 1
                        onTapped: conversation.openMiniProfile()
                    }
                }
                CallButton {
                    iconColor: screen.brandOrange
                    enabled: conversation.canCall
                    onClicked: conversation.startVoiceCall()
                }
            }
        }

        // The message area.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "conversationSpinner"
                anchors.centerIn: parent
                visible: conversation.status === LoadState.Loading && conversation.messages.count === 0
                running: visible
                Material.accent: ZentroviaTheme.progressIndicator
            }
            Label {
                objectName: "conversationError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: conversation.status === LoadState.Failed
                text: conversation.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: ZentroviaTheme.onSurface
            }
            Label {
                textFormat: Text.PlainText
                objectName: "conversationEmpty"
                anchors.centerIn: parent
                visible: conversation.status === LoadState.Empty
                text: qsTr("Aucun message pour le moment.")
                color: ZentroviaTheme.onSurface
                opacity: 0.6
            }

            ListView {
                id: messageList
                objectName: "messageList"
                property bool stickToEnd: false
                anchors.fill: parent
                anchors.margins: 12
                onMovementStarted: stickToEnd = false
                onContentHeightChanged: if (stickToEnd) positionViewAtEnd()
                // The call bar above it comes, grows or goes: the newest message stays in view.
                onHeightChanged: if (stickToEnd) positionViewAtEnd()
                visible: conversation.messages.count > 0
                clip: true
                model: conversation.messages
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                // One Tab stop: the arrow keys walk the messages.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Messages")

                delegate: Item {
                    id: row
                    objectName: "messageRow"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: {
                        const parts = [row.mine ? qsTr("Vous") : screen.otherName];
                        if (row.subject !== "")
                            parts.push(row.subject);
                        if (row.content !== "")
                            parts.push(row.content);
                        if (row.imageUrl !== "")
                            parts.push(qsTr("image"));
                        if (row.gifUrl !== "")
                            parts.push(qsTr("GIF"));
                        if (row.videoUrl !== "")
                            parts.push(qsTr("vidéo"));
                        return parts.join(", ");
                    }
                    Accessible.focusable: true
                    Accessible.focused: activeFocus

                    FocusMark {
                        gap: 0
                        radius: 14
                    }

                    required property bool mine
                    required property string content
                    required property string subject
                    required property bool fromMessenger
                    required property string gifUrl
                    required property string imageUrl
                    required property string videoUrl

                    width: ListView.view.width
                    height: bubble.height + 8

                    Rectangle {
                        id: bubble
                        objectName: "messageBubble"

                        // The window's width, not the pane's.
                        readonly property real widest: Math.min(row.width,
                                                                row.Window.width * row.ListView.view.model.bubbleWidthFactor)

                        anchors.right: row.mine ? parent.right : undefined
                        anchors.left: row.mine ? undefined : parent.left
                        y: 4
                        width: body.width + 24
                        height: body.height + 16
                        radius: 14
                        color: row.mine ? ZentroviaTheme.primaryContainer : ZentroviaTheme.surfaceContainerHighest
                        border.width: row.fromMessenger ? 1 : 0
                        border.color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.45)

                        // The bubble is as wide as its widest line, up to its share of the window.
                        Column {
                            id: body
                            readonly property real lineWidth: Math.min(
                                bubble.widest - 24,
                                Math.max(badge.visible ? badge.implicitWidth : 0,
                                         subjectLine.visible ? subjectLine.implicitWidth : 0,
                                         richContent.implicitWidth))
                            x: 12
                            y: 8
                            width: lineWidth
                            spacing: 0

                            Label {
                                id: badge
                                objectName: "messengerBadge"
                                visible: row.fromMessenger
                                text: "Zentrovia Messenger"
                                textFormat: Text.PlainText
                                color: ZentroviaTheme.primary
                                font.pixelSize: 10
                                font.weight: Font.ExtraBold
                                font.letterSpacing: 0.3
                                bottomPadding: 2
                            }
                            Label {
                                id: subjectLine
                                objectName: "messageSubject"
                                width: body.lineWidth
                                visible: row.subject !== ""
                                text: row.subject
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: row.mine ? ZentroviaTheme.onPrimaryContainer : ZentroviaTheme.onSurface
                                font.weight: Font.Bold
                                bottomPadding: 4
                            }
                            MessageRichContent {
                                id: richContent
                                objectName: "messageContent"
                                width: body.lineWidth
                                text: row.content
                                gifUrl: row.gifUrl
                                imageUrl: row.imageUrl
                                videoUrl: row.videoUrl
                                mediaWidth: RichContent.mediaWidthFor(row.Window.width,
                                                                      row.ListView.view.model.compactMedia)
                                keyboardActive: row.ListView.isCurrentItem && row.ListView.view.activeFocus
                            }
                        }
                    }
                }
            }
        }

        MessageComposerBar {
            objectName: "conversationComposer"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            Layout.topMargin: 4
            host: conversation
            sheetArea: screen
            hintText: qsTr("Votre message…")
        }
    }
}
