import QtQuick
import Zentrovia.Theme
import Zentrovia.Community

// Test harness and gallery (view-community-notifications) of the community notifications: a bar with
// the notifications button and its badge, and the sheet, over one flow.
Rectangle {
    id: harness

    property string origin
    readonly property alias flow: flow

    color: ZentroviaTheme.pageBackground

    CommunityNotificationsFlow {
        id: flow
    }

    Rectangle {
        id: bar
        y: 24
        width: parent.width
        height: ZentroviaTheme.appBarHeight
        color: ZentroviaTheme.appBarBackground

        CommunityNotificationsButton {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            flow: flow
        }
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: bar.y + bar.height

        CommunityNotificationsSheet {
            flow: flow
        }
    }
}
