import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// One community notification: the bell (resting when read, ringing when unread), the message as
// title and the type below it. Both texts are the site's, shown as plain text.
Item {
    id: tile

    required property string title
    required property string subtitle
    required property bool read

    implicitHeight: Math.max(56, texts.implicitHeight + 16)

    RowLayout {
        anchors.fill: parent
        spacing: 16

        AppIcon {
            objectName: "notificationIcon"
            Layout.alignment: Qt.AlignVCenter
            name: tile.read ? "notifications_none" : "notifications_active"
            size: 24
            color: tile.read ? ZentroviaTheme.onSurfaceVariant : ZentroviaTheme.primary
        }

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                objectName: "notificationTitle"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyLarge.size
            }
            Text {
                objectName: "notificationSubtitle"
                Layout.fillWidth: true
                visible: text !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurfaceVariant
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }
    }
}
