import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets

// A 46 × 36 button of the title bar: its background turns to hoverColor while the pointer is on it
// (80 ms), its tooltip appears after 400 ms of rest.
Item {
    id: button

    property string tooltip
    property color hoverColor
    default property alias icon: iconSlot.data
    readonly property bool hovered: hover.hovered

    signal pressed

    width: 46
    height: 36

    // An icon alone: assistive tools read the tooltip as its name.
    Accessible.role: Accessible.Button
    Accessible.name: button.tooltip
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: button.pressed()
    activeFocusOnTab: true
    Keys.onReturnPressed: button.pressed()
    Keys.onEnterPressed: button.pressed()
    Keys.onSpacePressed: button.pressed()

    Rectangle {
        anchors.fill: parent
        color: button.hovered ? button.hoverColor
                              : Qt.rgba(button.hoverColor.r, button.hoverColor.g, button.hoverColor.b, 0)
        Behavior on color {
            ColorAnimation { duration: 80 }
        }
    }

    FocusMark {
        background: ZentroviaTheme.titleBarSurface
        gap: -2
    }

    Item {
        id: iconSlot
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.ArrowCursor
    }

    TapHandler {
        onTapped: button.pressed()
    }

    // Below the bar: the bar lies above the popup layer, so a tooltip over it would be hidden. Made on
    // the first hover: most runs never point at most of the bar's buttons.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Loader {
        objectName: "titleBarTooltip"
        active: button.hovered && button.tooltip !== ""
        sourceComponent: ToolTip {
            id: tip
            parent: button
            y: button.height + 4
            x: Math.min(0, button.width - implicitWidth)
            delay: 400
            visible: true
            text: button.tooltip
            // The update tooltip names the site's version: plain text, as Material's own would be rich.
            contentItem: Text {
                text: tip.text
                textFormat: Text.PlainText
                font: tip.font
                wrapMode: Text.Wrap
                color: tip.Material.toolTextColor
            }
        }
    }
    // qmllint enable unqualified
}
