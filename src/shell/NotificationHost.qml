import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// Shows the current transient notification (TransientNotifications, 4 s) floating at the bottom of
// the window, above pages and dialogs.
Item {
    id: host

    Rectangle {
        id: snack
        objectName: "notificationSnack"

        readonly property bool shown: TransientNotifications.visible

        anchors.horizontalCenter: parent.horizontalCenter
        y: host.height - height - 16
        width: Math.min(host.width - 32, Math.max(320, message.implicitWidth + 48))
        height: message.implicitHeight + 28
        radius: ZentroviaTheme.snackBarRadius
        color: ZentroviaTheme.snackBarBackground
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 150 }
        }

        Text {
            id: message
            objectName: "notificationText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            verticalAlignment: Text.AlignVCenter
            text: TransientNotifications.text
            textFormat: Text.PlainText
            color: ZentroviaTheme.snackBarForeground
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        TapHandler {
            onTapped: TransientNotifications.dismiss()
        }
    }
}
