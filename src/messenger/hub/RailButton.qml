import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A square button of the server rail and strip: 48 × 48, brand orange with corners of 16 px while it
// stands for what is shown, else a dark-blue circle, or, as `accent` (add a server), a green ring.
// Shape and fill move over 160 ms. `tooltip` names it for the pointer and for accessibility. It is a
// Tab stop of its own (Enter or Space press it) unless it is a row of a list that is one stop.
Item {
    id: button

    property bool selected: false
    property string tooltip
    property bool accent: false
    /// Set by a tap until the pointer leaves: the tooltip would cover the menu or the page the tap
    /// opens.
    property bool tooltipPutAway: false
    /// The tile's fill, for what is written on it.
    readonly property alias tileColor: tile.color
    default property alias child: slot.data
    /// False for the rows of a list that is one Tab stop; `current` then marks the list's row.
    property bool tabStop: true
    property bool current: false

    signal tapped

    implicitWidth: 48
    implicitHeight: 48
    activeFocusOnTab: tabStop
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    // A list's row speaks for it.
    Accessible.ignored: !tabStop
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.focusable: true
    Accessible.focused: activeFocus || current
    Accessible.onPressAction: button.tapped()
    Keys.onReturnPressed: button.tapped()
    Keys.onEnterPressed: button.tapped()
    Keys.onSpacePressed: button.tapped()

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: button.selected ? 16 : 24
        color: button.selected ? "#FC5F20" : button.accent ? "transparent" : "#0E2038"
        border.width: button.accent && !button.selected ? 1.5 : 0
        border.color: Qt.rgba(0x23 / 255, 0xA5 / 255, 0x5A / 255, 0.7)
        Behavior on radius {
            NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
        }
        Behavior on color {
            ColorAnimation { duration: 160 }
        }
    }

    Item {
        id: slot
        anchors.fill: parent
    }

    // The rail is dark in both themes.
    FocusMark {
        shown: button.activeFocus || button.current
        background: ZentroviaTheme.navRailBackground
        radius: tile.radius + gap
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: if (!hovered) button.tooltipPutAway = false
    }
    TapHandler {
        onTapped: {
            button.tooltipPutAway = true;
            button.tapped();
        }
    }
    // Made on the first hover: the rail holds a button per server and most are never pointed at.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Loader {
        objectName: "railTooltip"
        active: hover.hovered && !button.tooltipPutAway && button.tooltip !== ""
        sourceComponent: PlainToolTip {
            id: tip
            wanted: true
            text: button.tooltip
            tipX: button.width + 8
            tipY: (button.height - tip.tipHeight) / 2
        }
    }
    // qmllint enable unqualified
}
