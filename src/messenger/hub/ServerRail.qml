import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Messenger

// The wide layout's server rail: the toolbox, the private messages, the directory, a divider, the
// member's servers and, at the foot, the add-server button.
Rectangle {
    id: rail
    objectName: "serverRail"

    required property MessengerHubScreenState hubState

    signal openSection(int section)
    signal addServer

    color: ZentroviaTheme.navRailBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 0

        ToolboxButton {
            Layout.alignment: Qt.AlignHCenter
            onOpenSection: section => rail.openSection(section)
            onOpenDms: rail.hubState.openDms()
        }
        HubNavButtons {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            hubState: rail.hubState
            spacing: 6
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.preferredWidth: 32
            Layout.preferredHeight: 2
            radius: 1
            color: Qt.rgba(1, 1, 1, 0.14)
        }
        ServerList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            hubState: rail.hubState
        }
        AddServerButton {
            Layout.alignment: Qt.AlignHCenter
            onTapped: rail.addServer()
        }
    }
}
