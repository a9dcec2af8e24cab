import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets

// An icon button of a profile page's application bar, with its tooltip as accessible name.
ToolButton {
    id: barButton

    property string iconName
    property string tip
    /// What a screen reader says: the tooltip, or a longer text naming what the button acts on.
    property string spokenName: tip

    implicitWidth: 44
    implicitHeight: 44
    contentItem: AppIcon {
        name: barButton.iconName
        size: 24
        color: ZentroviaTheme.appBarForeground
    }
    Accessible.name: spokenName
    PlainToolTip {
        text: barButton.tip
    }
}
