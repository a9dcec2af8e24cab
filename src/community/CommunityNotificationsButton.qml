import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// The notifications button of a page's app bar: the outlined bell, with the flow's unread count
// as a red badge over its top-right corner when there is one ("99+" from 100). A press runs the
// flow's sequence (nothing while it runs).
ToolButton {
    id: button

    property CommunityNotificationsFlow flow
    property color iconColor: ZentroviaTheme.appBarForeground

    objectName: "notificationsButton"
    onClicked: if (flow) flow.open()
    PlainToolTip {
        text: qsTr("Notifications")
    }
    Accessible.name: qsTr("Notifications")

    contentItem: AppIcon {
        name: "notifications_none"
        size: 24
        color: button.iconColor

        // The badge: 4 px above the bell and 5 px beyond its right side.
        Text {
            objectName: "notificationsBadge"
            visible: text !== ""
            x: parent.width + 5 - width
            y: -4
            width: Math.max(implicitWidth, implicitHeight)
            leftPadding: 5
            rightPadding: 5
            topPadding: 1
            bottomPadding: 1
            horizontalAlignment: Text.AlignHCenter
            text: button.flow ? button.flow.badgeText : ""
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.pixelSize: 10
            font.weight: 700

            Rectangle {
                anchors.fill: parent
                z: -1
                radius: 10
                color: "#D32F2F"
            }
        }
    }
}
