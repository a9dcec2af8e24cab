import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets

// An icon button of a profile page's application bar, with its tooltip as accessible name.
ToolButton {
    id: barButton

    property string iconName
    property string tip

    implicitWidth: 44
    implicitHeight: 44
    contentItem: AppIcon {
        name: barButton.iconName
        size: 24
        color: ZentroviaTheme.appBarForeground
    }
    Accessible.name: tip
    PlainToolTip {
        visible: barButton.hovered
        text: barButton.tip
    }
}
