import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Voice
import Zentrovia.Messenger

// The member's private conversations. Four arrangements: `wide` gives the split view (threads on the
// left, the open conversation on the right), else the thread list alone whose threads open as pages;
// `embedded` sits in the messenger hub without an application bar, else the screen is a page of its
// own. The call bar stands above everything while a call exists.
Item {
    id: screen
    objectName: "PrivateMessagesScreen"

    property bool wide: false
    property bool embedded: false

    readonly property alias threadsState: dms
    readonly property color onlineGreen: "#23A55A"

    PrivateMessagesScreenState {
        id: dms
        wide: screen.wide
    }

    function openCompose() {
        composeSheet.open();
    }

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.pageBackground
    }

    component HeaderIconButton: ToolButton {
        id: headerButton
        required property string tip
        required property string iconName
        property color iconColor: ZentroviaTheme.onSurface
        property real iconSize: 20

        Accessible.name: tip
        ToolTip.visible: hovered
        ToolTip.delay: 400
        ToolTip.text: tip // own text
        contentItem: AppIcon {
            name: headerButton.iconName
            size: headerButton.iconSize
            color: headerButton.iconColor
        }
    }

    // A header line of the embedded arrangements: the title and one action.
    component PaneHeader: RowLayout {
        id: paneHeader
        default property alias actions: actionSlot.data

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 6
        Layout.topMargin: 8
        Layout.bottomMargin: 4
        spacing: 4

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("Messages privés")
            color: ZentroviaTheme.onSurface
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Item {
            id: actionSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    component NewMessageFab: RoundButton {
        id: fab
        objectName: "newMessageFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 20
        Material.foreground: ZentroviaTheme.fabForeground
        radius: 16
        leftPadding: 16
        rightPadding: 20
        implicitHeight: 56
        // Its own panel and drawn shadow: Material's button panel is drawn through a shader effect,
        // which the software scene graph does not draw.
        background: Rectangle {
            radius: fab.radius
            color: fab.down ? Qt.darker(ZentroviaTheme.fabBackground, 1.12)
                            : fab.hovered ? Qt.lighter(ZentroviaTheme.fabBackground, 1.08) : ZentroviaTheme.fabBackground
            BoxShadow {
                anchors.fill: parent
                z: -1
                radius: parent.radius
                blur: 8
                offsetY: 3
                color: Qt.rgba(0, 0, 0, 0.3)
            }
        }
        contentItem: RowLayout {
            spacing: 8
            AppIcon {
                name: "edit"
                size: 20
                color: ZentroviaTheme.fabForeground
            }
            Label {
                textFormat: Text.PlainText
                text: qsTr("Nouveau")
                color: ZentroviaTheme.fabForeground
                font.weight: Font.DemiBold
            }
        }
    }

    // The list pane: a spinner, the error, the empty state or the threads.
    component ThreadsPane: Item {
        id: pane

        required property PrivateMessagesScreenState threads

        // The spinner and the empty state are made while they show: a start shows one of the four.
        // qmllint disable unqualified
        Loader {
            objectName: "threadsSpinner"
            anchors.centerIn: parent
            active: pane.threads.status === LoadState.Loading && pane.threads.threads.count === 0
            visible: active
            sourceComponent: BusyIndicator {
                Material.accent: ZentroviaTheme.progressIndicator
            }
        }
        // qmllint enable unqualified

        Label {
            objectName: "threadsError"
            anchors.fill: parent
            anchors.margins: 24
            visible: pane.threads.status === LoadState.Failed
            text: pane.threads.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: ZentroviaTheme.onSurface
        }

        // qmllint disable unqualified
        Loader {
            objectName: "threadsEmpty"
            anchors.centerIn: parent
            active: pane.threads.status === LoadState.Empty
            visible: active
            sourceComponent: ColumnLayout {
                width: Math.min(implicitWidth, pane.width - 32)
                spacing: 8

                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "chat_bubble_outline"
                    size: 48
                    color: ZentroviaTheme.onSurface
                    opacity: 0.55 * 0.6
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Aucune conversation")
                    color: ZentroviaTheme.onSurface
                    font.weight: Font.Bold
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTr("Appuyez sur Nouveau pour écrire à un membre Zentrovia.")
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: ZentroviaTheme.onSurface
                    opacity: 0.6
                }
            }
        }
        // qmllint enable unqualified

        PullToRefresh {
            anchors.fill: threadList
            z: 1
            flickable: threadList
            visible: threadList.visible
            refreshing: pane.threads.status === LoadState.Loading
            onRefreshRequested: pane.threads.reload()
        }

        ListView {
            id: threadList
            objectName: "threadList"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            topMargin: 6
            bottomMargin: 88
            spacing: 4
            clip: true
            visible: pane.threads.threads.count > 0
            // Only the pane of the arrangement shown holds delegates.
            model: pane.visible ? pane.threads.threads : null
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}
            // One Tab stop: the arrow keys walk the threads, Enter or Space opens the current one.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Conversations")
            Keys.onReturnPressed: model.activate(currentIndex)
            Keys.onEnterPressed: model.activate(currentIndex)
            Keys.onSpacePressed: model.activate(currentIndex)

            FirstFocus {}

            delegate: Rectangle {
                id: tile
                objectName: "threadTile"

                required property int index
                required property string name
                required property string subtitle
                required property int unreadCount
                required property string avatarUrl
                required property bool online
                required property string presenceColor
                required property bool openable
                required property bool selected
                required property bool chevron

                width: ListView.view.width
                height: 64
                radius: 12
                color: selected ? Qt.rgba(ZentroviaTheme.primaryContainer.r, ZentroviaTheme.primaryContainer.g,
                                          ZentroviaTheme.primaryContainer.b, 0.35)
                                : hover.hovered && openable ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                                      ZentroviaTheme.onSurface.b, 0.05)
                                                            : "transparent"

                Accessible.role: Accessible.ListItem
                Accessible.name: tile.unreadCount > 0
                                 ? qsTr("%1, %2, %n non lu(s)", "", tile.unreadCount).arg(tile.name).arg(tile.subtitle)
                                 : qsTr("%1, %2").arg(tile.name).arg(tile.subtitle)
                Accessible.selectable: true
                Accessible.selected: tile.selected
                Accessible.focusable: true
                Accessible.focused: tile.ListView.isCurrentItem && tile.ListView.view.activeFocus
                Accessible.onPressAction: tile.ListView.view.model.activate(tile.index)

                FocusMark {
                    shown: tile.ListView.isCurrentItem && tile.ListView.view.activeFocus
                    background: ZentroviaTheme.surfaceContainerLow
                    radius: tile.radius + gap
                    gap: 0
                }
                HoverHandler {
                    id: hover
                    cursorShape: tile.openable ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
                TapHandler {
                    onTapped: tile.ListView.view.model.activate(tile.index)
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 14

                    // The thread avatar, with the online dot on its lower right corner.
                    Item {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40

                        AvatarCircle {
                            anchors.fill: parent
                            size: 40
                            name: tile.name
                            source: tile.avatarUrl
                        }
                        Rectangle {
                            objectName: "onlineDot"
                            visible: tile.online
                            width: 16
                            height: 16
                            radius: 8
                            x: parent.width - width + 1
                            y: parent.height - height + 1
                            color: ZentroviaTheme.pageBackground
                            Rectangle {
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                radius: 6
                                color: tile.presenceColor
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "threadName"
                            Layout.fillWidth: true
                            text: tile.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: 15
                            font.weight: tile.unreadCount > 0 ? Font.ExtraBold : Font.DemiBold
                        }
                        Label {
                            objectName: "threadSubtitle"
                            Layout.fillWidth: true
                            text: tile.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: ZentroviaTheme.onSurface
                            opacity: 0.7
                            font.pixelSize: 13
                        }
                    }

                    Rectangle {
                        objectName: "unreadBadge"
                        visible: tile.unreadCount > 0
                        Layout.preferredWidth: Math.max(height, badgeText.implicitWidth + 14)
                        Layout.preferredHeight: 22
                        radius: 11
                        color: ZentroviaTheme.primary
                        Label {
                            textFormat: Text.PlainText
                            id: badgeText
                            anchors.centerIn: parent
                            text: tile.unreadCount
                            color: ZentroviaTheme.onPrimary
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                    }
                    AppIcon {
                        objectName: "threadChevron"
                        visible: tile.chevron
                        name: "chevron_right"
                        size: 22
                        color: ZentroviaTheme.onSurface
                        opacity: 0.45
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The application bar of the page arrangements, made only there: hidden in the hub, its logo
        // would still ask the site for the branding and decode the picture at start.
        // qmllint disable unqualified
        Loader {
            objectName: "threadsAppBar"
            active: !screen.embedded
            visible: active
            Layout.fillWidth: true
            Layout.preferredHeight: ZentroviaTheme.appBarHeight
            sourceComponent: ToolBar {
                background: Rectangle {
                    color: ZentroviaTheme.appBarBackground
                }
                BarFocusMark {}

                ToolButton {
                    id: back
                    visible: AppNavigator.depth > 1
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: AppNavigator.pop()
                    Accessible.name: qsTr("Retour")
                    ToolTip.visible: hovered
                    ToolTip.delay: 400
                    ToolTip.text: qsTr("Retour")
                    contentItem: AppIcon {
                        name: "arrow_back"
                        size: 24
                        color: ZentroviaTheme.appBarForeground
                    }
                }

                Label {
                    textFormat: Text.PlainText
                    visible: screen.wide
                    anchors.centerIn: parent
                    text: "Zentrovia Messenger"
                    color: ZentroviaTheme.appBarTitle
                    font.pixelSize: ZentroviaTheme.appBarTitleSize
                    font.weight: ZentroviaTheme.appBarTitleWeight
                    font.letterSpacing: ZentroviaTheme.appBarTitleSpacing
                }
                AppLogoTitle {
                    visible: !screen.wide
                    anchors.centerIn: parent
                    height: 36
                }

                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter

                    HeaderIconButton {
                        visible: !screen.wide
                        tip: ZentroviaTheme.modeToggleText
                        iconName: ZentroviaTheme.modeToggleIcon
                        iconColor: ZentroviaTheme.appBarForeground
                        iconSize: 22
                        onClicked: ThemeModeController.toggle()
                    }
                    HeaderIconButton {
                        objectName: "newMessageButton"
                        tip: qsTr("Nouveau message")
                        iconName: "edit"
                        iconColor: ZentroviaTheme.appBarForeground
                        iconSize: 22
                        onClicked: screen.openCompose()
                    }
                    HeaderIconButton {
                        objectName: "refreshButton"
                        tip: qsTr("Actualiser")
                        Accessible.name: qsTr("Actualiser les conversations")
                        iconName: "refresh"
                        iconColor: ZentroviaTheme.appBarForeground
                        iconSize: 22
                        onClicked: dms.reload()
                    }
                }
            }
        }
        // qmllint enable unqualified

        // Made while a call exists.
        // qmllint disable unqualified
        Loader {
            Layout.fillWidth: true
            active: DmCallController.hasCall
            visible: active
            sourceComponent: DmCallOverlay {
                controller: DmCallController
                myUserId: dms.myUserId
            }
        }
        // qmllint enable unqualified

        // Only the layout of the present width is made: the other's thread list and buttons would
        // cost their whole tree at start for nothing.
        // qmllint disable unqualified
        // The split view.
        Loader {
            active: screen.wide
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: RowLayout {
                spacing: 0

                Rectangle {
                    Layout.preferredWidth: 320
                    Layout.fillHeight: true
                    color: ZentroviaTheme.surfaceContainerLow

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 0

                        PaneHeader {
                            visible: screen.embedded
                            HeaderIconButton {
                                objectName: "newMessageButton"
                                tip: qsTr("Nouveau message")
                                iconName: "edit"
                                onClicked: screen.openCompose()
                            }
                        }
                        ThreadsPane {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            threads: dms
                        }
                    }
                }

                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                   ZentroviaTheme.outlineVariant.b, 0.4)
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Label {
                        textFormat: Text.PlainText
                        objectName: "noConversationSelected"
                        anchors.centerIn: parent
                        visible: dms.selectedUserId <= 0
                        text: qsTr("Sélectionnez une conversation")
                        color: ZentroviaTheme.onSurface
                        opacity: 0.6
                    }

                    // One conversation per selected member: another member gets a fresh one, with its
                    // own load and timer.
                    Loader {
                        id: conversationLoader
                        objectName: "splitConversation"
                        property int key: screen.wide ? dms.selectedUserId : 0
                        anchors.fill: parent
                        onKeyChanged: {
                            setSource("");
                            if (key > 0)
                                setSource("PrivateConversationScreen.qml", {
                                              otherUserId: key,
                                              otherName: dms.selectedName,
                                              avatarUrl: "",
                                              isOnline: false,
                                              embedded: true
                                          });
                        }
                    }
                    Binding {
                        target: conversationLoader.item
                        property: "otherName"
                        value: dms.selectedName
                        when: conversationLoader.item !== null
                    }
                    Connections {
                        target: conversationLoader.item
                        ignoreUnknownSignals: true
                        function onSent() {
                            dms.conversationSent();
                        }
                    }
                }
            }
        }

        // The thread list alone (narrow hub, own profile page).
        Loader {
            active: !screen.wide
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: ColumnLayout {
                spacing: 0

                PaneHeader {
                    visible: screen.embedded
                    HeaderIconButton {
                        objectName: "refreshButton"
                        tip: qsTr("Actualiser")
                        Accessible.name: qsTr("Actualiser les conversations")
                        iconName: "refresh"
                        onClicked: dms.reload()
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ThreadsPane {
                        anchors.fill: parent
                        threads: dms
                    }
                    NewMessageFab {
                        onClicked: screen.openCompose()
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    // Made when first opened.
    // qmllint disable unqualified
    LazyPopup {
        id: composeSheet
        sourceComponent: ComposeMessageSheet {
            onSent: (recipientId, recipient) => {
                composeSheet.close();
                dms.composeSent(recipientId, recipient);
            }
        }
    }
    // qmllint enable unqualified
}
