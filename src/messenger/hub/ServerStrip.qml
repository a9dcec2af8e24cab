import QtQuick
import QtQuick.Layouts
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

    Flickable {
        anchors.fill: parent
        contentWidth: row.implicitWidth + 24
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        RowLayout {
            id: row
            x: 12
            height: parent.height
            spacing: 8

            ToolboxButton {
                onOpenSection: section => strip.openSection(section)
                onOpenDms: strip.hubState.openDms()
            }
            HubNavButtons {
                hubState: strip.hubState
                horizontal: true
                spacing: 8
            }
            Rectangle {
                Layout.preferredWidth: 1
                Layout.preferredHeight: 28
                color: Qt.rgba(1, 1, 1, 0.18)
            }
            ServerList {
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                hubState: strip.hubState
                horizontal: true
            }
            AddServerButton {
                onTapped: strip.addServer()
            }
        }
    }
}
