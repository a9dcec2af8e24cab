import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// One channel of the sidebar: its icon and name, the occupancy badge of a voice channel, the edit
// button for those who manage the server, and a chevron in the narrow layout. A tap opens it; a long
// press edits it (managers only).
Rectangle {
    id: tile

    property string name
    property string iconName
    property bool selected: false
    property bool compact: false
    property bool canManage: false
    property string badgeText
    property bool badgeFull: false

    signal tapped
    signal edit

    implicitHeight: 38
    radius: 10
    color: selected ? ZentroviaTheme.listRowSelectedBackground
                    : hover.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                              ZentroviaTheme.onSurface.b, 0.06) : "transparent"
    // A Tab stop of its own, its edit button the next one; the list brings it into sight.
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: badgeText !== "" ? qsTr("%1, %2").arg(name).arg(badgeText) : name
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: tile.tapped()
    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()
    Keys.onSpacePressed: tile.tapped()

    FocusMark {
        background: ZentroviaTheme.surfaceContainerLow
        radius: tile.radius + gap
        gap: 0
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 6
        spacing: 10

        AppIcon {
            name: tile.iconName
            size: 20
            color: tile.selected ? ZentroviaTheme.primary : ZentroviaTheme.listRowIcon
        }
        Text {
            Layout.fillWidth: true
            text: tile.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tile.selected ? ZentroviaTheme.listRowSelectedForeground : ZentroviaTheme.onSurface
            font.pixelSize: 14
            font.weight: tile.selected ? Font.Bold : Font.Normal
        }
        Rectangle {
            objectName: "occupancyBadge"
            visible: tile.badgeText !== ""
            readonly property color ink: tile.badgeFull ? ZentroviaTheme.error : "#23A55A"
            implicitWidth: badge.implicitWidth + 12
            implicitHeight: 18
            radius: 9
            color: Qt.rgba(ink.r, ink.g, ink.b, 0.18)
            Text {
                id: badge
                anchors.centerIn: parent
                text: tile.badgeText
                textFormat: Text.PlainText
                // The pill's tint over the row over the sidebar: what the figures are read on.
                color: MemberPresence.textColor(parent.ink,
                                                Qt.tint(Qt.tint(ZentroviaTheme.surfaceContainerLow, tile.color),
                                                        parent.color))
                font.pixelSize: 11
                font.weight: Font.ExtraBold
            }
        }
        ToolButton {
            objectName: "editChannelButton"
            visible: tile.canManage
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            padding: 0
            onClicked: tile.edit()
            Accessible.name: qsTr("Modifier le salon %1").arg(tile.name)
            contentItem: AppIcon {
                name: "edit"
                size: 16
                color: ZentroviaTheme.listRowIcon
            }
            PlainToolTip {
                text: qsTr("Modifier le salon")
            }
        }
        AppIcon {
            visible: tile.compact
            name: "chevron_right"
            size: 20
            color: ZentroviaTheme.listRowIcon
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: tile.tapped()
        onLongPressed: if (tile.canManage) tile.edit()
    }
}
