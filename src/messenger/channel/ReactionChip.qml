import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// One reaction under a message: the emoji and its count (1 when the site says 0), in the brand orange
// when the member's own reaction is among them. A tap toggles it.
Rectangle {
    id: chip

    property string emoji
    property int count: 0
    property bool mine: false
    /// Whether Tab stops on it (the chips of the message that has the keyboard).
    property bool tabStop: true
    signal tapped

    readonly property color brand: ZentroviaTheme.primary

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6
    radius: 10
    border.width: 1
    border.color: mine ? Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.65)
                       : Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                 ZentroviaTheme.outlineVariant.b, 0.55)
    color: mine ? Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, ZentroviaTheme.dark ? 0.22 : 0.14)
                : (ZentroviaTheme.dark ? "#2B2D31" : ZentroviaTheme.surfaceContainerHighest)
    activeFocusOnTab: tabStop
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Réaction %1, %2").arg(chip.emoji).arg(chip.count > 0 ? chip.count : 1)
    Accessible.checkable: true
    Accessible.checked: mine
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: chip.tapped()
    Keys.onReturnPressed: chip.tapped()
    Keys.onEnterPressed: chip.tapped()
    Keys.onSpacePressed: chip.tapped()

    FocusMark {
        radius: chip.radius + gap
        gap: 2
    }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: ZentroviaTheme.onSurface
        opacity: press.pressed ? 0.12 : hover.hovered ? 0.05 : 0
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.emoji
            textFormat: Text.PlainText
            font.family: RichContent.emojiFamily
            font.pixelSize: 14
            lineHeight: 1.0
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.count > 0 ? chip.count : 1
            textFormat: Text.PlainText
            color: chip.mine ? chip.brand
                             : Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                       ZentroviaTheme.onSurface.b, 0.85)
            font.pixelSize: 12
            font.weight: Font.Bold
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: press
        onTapped: chip.tapped()
    }
}
