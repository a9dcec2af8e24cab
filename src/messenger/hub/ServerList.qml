import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The member's servers in the rail (vertical) or the strip (horizontal): a spinner while the first
// load runs with nothing listed, the error (an icon in the rail, "Réessayer" in the strip) when a
// visible load failed with nothing listed, else the server buttons. Signed out, nothing failed: the
// rail and the strip say plainly that the member is not connected, without an error mark.
Item {
    id: serverList

    required property MessengerHubScreenState hubState
    property bool horizontal: false

    readonly property bool empty: hubState.servers.count === 0
    readonly property bool showSpinner: hubState.serversStatus === LoadState.Loading && empty
    readonly property bool showError: hubState.serversStatus === LoadState.Failed && empty
    readonly property bool signedOut: showError && hubState.serversSignedOut
    readonly property string signedOutText: qsTr("Vous n’êtes pas connecté.")

    implicitWidth: horizontal ? (showSpinner ? 48 : signedOut ? signedOutLabel.implicitWidth
                                                : showError ? retry.implicitWidth : buttons.contentWidth) : 72
    implicitHeight: horizontal ? 72 : buttons.contentHeight

    BusyIndicator {
        Material.accent: ZentroviaTheme.navRailSelected
        objectName: "serversSpinner"
        anchors.centerIn: parent
        width: 22
        height: 22
        padding: 0
        visible: serverList.showSpinner
        running: visible
    }

    // The rail: an error icon that names the failure when hovered and retries when tapped.
    Item {
        objectName: "serversErrorIcon"
        visible: serverList.showError && !serverList.horizontal
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 48
        height: 48
        // Signed out, a plain statement; otherwise its press area is the retry button.
        Accessible.role: Accessible.StaticText
        Accessible.name: serverList.signedOutText
        Accessible.ignored: !serverList.signedOut

        AppIcon {
            objectName: "serversErrorGlyph"
            anchors.centerIn: parent
            name: serverList.signedOut ? "person_outline" : "error_outline"
            size: 26
            // The rail is dark in both themes: the glyph takes the rail's own ink, or the light
            // error red that reads on it (the light theme's red reads at 2.2:1 there).
            color: serverList.signedOut ? ZentroviaTheme.navRailUnselected : "#FFB4AB"
        }
        HoverHandler {
            id: errorHover
        }
        PressArea {
            visible: !serverList.signedOut
            name: qsTr("Réessayer")
            markBackground: ZentroviaTheme.navRailBackground
            markRadius: width / 2
            onActivated: serverList.hubState.loadServers()
        }
        // Made on the first hover, as the rail buttons' tooltips.
        // qmllint disable unqualified
        Loader {
            active: errorHover.hovered
            sourceComponent: PlainToolTip {
                visible: true
                text: serverList.signedOut ? serverList.signedOutText : serverList.hubState.serversError
                x: 48 + 8
            }
        }
        // qmllint enable unqualified
    }

    // The strip: a text button.
    ToolButton {
        id: retry
        objectName: "serversRetryButton"
        visible: serverList.showError && !serverList.signedOut && serverList.horizontal
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Réessayer")
        icon.source: ""
        font.capitalization: Font.MixedCase
        onClicked: serverList.hubState.loadServers()
        contentItem: Row {
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "refresh"
                size: 18
                color: ZentroviaTheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: retry.text
                textFormat: Text.PlainText
                color: ZentroviaTheme.primary
                font.pixelSize: 14
                font.weight: Font.Bold
            }
        }
    }

    Text {
        id: signedOutLabel
        objectName: "serversSignedOut"
        visible: serverList.signedOut && serverList.horizontal
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 8
        rightPadding: 8
        text: serverList.signedOutText
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: 14
    }

    ListView {
        id: buttons
        objectName: "serverButtons"
        anchors.fill: parent
        visible: !serverList.showSpinner && !serverList.showError
        orientation: serverList.horizontal ? ListView.Horizontal : ListView.Vertical
        spacing: serverList.horizontal ? 8 : 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: serverList.horizontal ? contentWidth > width : contentHeight > height
        topMargin: serverList.horizontal ? 0 : 8
        bottomMargin: serverList.horizontal ? 0 : 8
        model: serverList.hubState.servers
        // One Tab stop: the arrow keys walk the servers, Enter or Space opens the current one.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Serveurs")

        // qmllint disable unqualified
        delegate: Item {
            id: cell
            required property var serverId
            required property string tooltip
            required property string iconUrl
            required property string initials

            width: serverList.horizontal ? 48 : buttons.width
            height: serverList.horizontal ? buttons.height : 48
            // The current cell holds the list's focus: it is what the reader reads and Enter opens.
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
                current: cell.ListView.isCurrentItem && buttons.activeFocus
                selected: Number(cell.serverId) === Number(serverList.hubState.selectedServerId)
                tooltip: cell.tooltip
                iconUrl: cell.iconUrl
                initials: cell.initials
                onTapped: serverList.hubState.openServer(Number(cell.serverId))
            }
        }
        // qmllint enable unqualified
    }
}
