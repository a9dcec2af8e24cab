import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// What stands in for a picture that cannot be shown: a plain area with an icon in its centre.
Rectangle {
    property string icon: "broken_image"
    property real iconSize: 32
    property color iconColor: ZentroviaTheme.onSurfaceVariant

    color: ZentroviaTheme.surfaceContainerHighest

    AppIcon {
        anchors.centerIn: parent
        visible: parent.icon !== ""
        name: parent.icon
        size: parent.iconSize
        color: parent.iconColor
        opacity: 0.7
    }
}
