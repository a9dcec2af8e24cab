import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Messenger

// The wide layout: the server rail; then, with no server open, the main pane above the member's bar;
// with one open, the channel sidebar (260 px), the main pane and the members panel (232 px).
RowLayout {
    id: wide
    objectName: "hubWideLayout"

    required property MessengerHubScreenState hubState
    required property Component statusBar
    readonly property bool serverOpen: hubState.view === MessengerHubScreenState.Server

    signal openSection(int section)
    signal addServer

    spacing: 0

    ServerRail {
        Layout.fillHeight: true
        Layout.preferredWidth: 72
        hubState: wide.hubState
        onOpenSection: section => wide.openSection(section)
        onAddServer: wide.addServer()
    }

    // Made while a server is open: the start shows the private messages, and the sidebar would
    // bring its banner, its channel lists and a status bar of its own, all hidden. Its own `wide`
    // hides this file's id inside it: the holder hands the hub over.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Loader {
        id: sidebarHolder
        readonly property MessengerHubScreenState serverState: wide.hubState
        readonly property Component footer: wide.statusBar
        active: wide.serverOpen
        visible: active
        Layout.fillHeight: true
        Layout.preferredWidth: 260
        sourceComponent: ChannelsSidebar {
            hubState: sidebarHolder.serverState
            wide: true
            statusBar: sidebarHolder.footer
        }
    }
    // qmllint enable unqualified
    Rectangle {
        visible: wide.serverOpen
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        color: ZentroviaTheme.divider
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        HubMainPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            hubState: wide.hubState
            onCreateServer: wide.hubState.chooseAddServer("create")
            onJoinViaInvite: wide.hubState.joinViaInvite()
        }
        Loader {
            Layout.fillWidth: true
            active: !wide.serverOpen
            visible: active
            sourceComponent: wide.statusBar
        }
    }

    Rectangle {
        visible: wide.serverOpen
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        color: ZentroviaTheme.divider
    }
    KeyedPane {
        id: members
        objectName: "membersColumn"
        visible: wide.serverOpen
        Layout.fillHeight: true
        Layout.preferredWidth: 232
        key: wide.serverOpen ? "members-" + wide.hubState.selectedServerId : "" // qmllint disable type
        onBuild: key => members.show(key === "" ? null : membersPanel.createObject(members, {
            serverId: wide.hubState.selectedServerId,
            myRole: Qt.binding(() => wide.hubState.roleForPanels),
            embedded: true
        }))
    }

    Component {
        id: membersPanel
        MessengerMembersPanel {}
    }
}
