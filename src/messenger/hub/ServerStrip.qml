import QtQuick
import Zentrovia.Theme
import Zentrovia.Messenger

// The narrow layout's server strip: one row of 72 px that scrolls sideways, with the toolbox, the
// private messages, the directory, a separator, the servers and the add-server button.
Rectangle {
    id: strip
    objectName: "serverStrip"

    required property MessengerHubScreenState hubState

    signal openSection(int section)
    signal addServer

    color: ZentroviaTheme.navRailBackground

    // The strip scrolls as one list of servers, the buttons before them as its header and the
    // add-server button as its footer: only the servers in sight have a button.
    ListView {
        id: servers
        objectName: "serverButtons"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 12
        rightMargin: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: strip.hubState.servers
        keyNavigationEnabled: true

        // Ids of this file inside the header, the delegate and the footer: valid QML that the
        // linter of Qt 6.4 cannot follow.
        // qmllint disable unqualified
        header: Row {
            height: servers.height
            rightPadding: strip.hubState.servers.count > 0 ? 8 : 0
            spacing: 8

            ToolboxButton {
                anchors.verticalCenter: parent.verticalCenter
                onOpenSection: section => strip.openSection(section)
                onOpenDms: strip.hubState.openDms()
            }
            HubNavButtons {
                anchors.verticalCenter: parent.verticalCenter
                hubState: strip.hubState
                horizontal: true
                spacing: 8
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: 28
                color: Qt.rgba(1, 1, 1, 0.18)
            }
            // With no server listed: the first load's spinner, its failure or "not connected".
            Loader {
                height: parent.height
                active: strip.hubState.servers.count === 0
                visible: active
                sourceComponent: ServerList {
                    height: servers.height
                    width: implicitWidth
                    hubState: strip.hubState
                    horizontal: true
                }
            }
        }

        // The servers are one Tab stop, as on the wide rail: the current one, which the arrow keys
        // move along the strip. The header's buttons are stops of their own before it.
        delegate: Item {
            id: cell
            required property var serverId
            required property string tooltip
            required property string iconUrl
            required property string initials
            required property int index
            width: 48
            height: servers.height
            activeFocusOnTab: cell.ListView.isCurrentItem || (servers.currentIndex < 0 && cell.index === 0)
            onActiveFocusChanged: if (activeFocus) servers.positionViewAtIndex(cell.index, ListView.Contain)
            Accessible.role: Accessible.Button
            Accessible.name: cell.tooltip
            Accessible.selectable: true
            Accessible.selected: server.selected
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Accessible.onPressAction: server.tapped()
            Keys.onReturnPressed: server.tapped()
            Keys.onEnterPressed: server.tapped()
            Keys.onSpacePressed: server.tapped()

            ServerButton {
                id: server
                objectName: "serverButton-" + cell.serverId
                anchors.centerIn: parent
                width: 48
                height: 48
                tabStop: false
                current: cell.activeFocus
                selected: Number(cell.serverId) === Number(strip.hubState.selectedServerId)
                tooltip: cell.tooltip
                iconUrl: cell.iconUrl
                initials: cell.initials
                onTapped: strip.hubState.openServer(Number(cell.serverId))
            }
        }

        footer: Item {
            width: add.width + 8
            height: servers.height
            AddServerButton {
                id: add
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onTapped: strip.addServer()
            }
        }
        // qmllint enable unqualified
    }
}
