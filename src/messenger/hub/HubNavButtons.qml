import QtQuick
import Zentrovia.Widgets
import Zentrovia.Messenger

// The private-messages and directory buttons of the rail (one above the other) and of the strip
// (side by side).
Grid {
    id: nav

    required property MessengerHubScreenState hubState
    property bool horizontal: false

    columns: horizontal ? 2 : 1

    RailButton {
        objectName: "dmsButton"
        tooltip: qsTr("Messages privés")
        selected: nav.hubState.view === MessengerHubScreenState.PrivateMessages
        onTapped: nav.hubState.openDms()
        AppIcon {
            anchors.centerIn: parent
            name: "chat"
            size: 22
            color: "#F7F9FC"
        }
    }
    RailButton {
        objectName: "directoryButton"
        tooltip: qsTr("Annuaire")
        selected: nav.hubState.view === MessengerHubScreenState.Directory
        onTapped: nav.hubState.openDirectory()
        AppIcon {
            anchors.centerIn: parent
            name: "explore"
            size: 22
            color: "#F7F9FC"
        }
    }
}
