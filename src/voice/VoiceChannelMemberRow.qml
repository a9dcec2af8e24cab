import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// A member sitting in a voice channel, under the channel in the sidebar: his ringing picture, his
// name and, when muted, a crossed-out microphone. A tap runs `tapped` (the channel's own action).
Rectangle {
    id: row

    property string displayName
    property string avatarUrl
    property bool muted: false
    property bool speaking: false
    property real level: 0

    signal tapped

    readonly property bool ringing: speaking && !muted

    implicitHeight: 32
    radius: 8
    color: Qt.rgba(ZentroviaTheme.surfaceContainerHighest.r, ZentroviaTheme.surfaceContainerHighest.g,
                   ZentroviaTheme.surfaceContainerHighest.b, 0.65)
    border.width: ringing ? 1 : 0
    border.color: Qt.rgba(0x23 / 255, 0xA5 / 255, 0x5A / 255, 0.7)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: muted ? qsTr("%1, micro coupé").arg(displayName) : displayName
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: row.tapped()
    Keys.onReturnPressed: row.tapped()
    Keys.onEnterPressed: row.tapped()
    Keys.onSpacePressed: row.tapped()

    FocusMark {
        background: ZentroviaTheme.surfaceContainerLow
        radius: row.radius + gap
        gap: 0
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 8
        spacing: 8
        SpeakingAvatar {
            objectName: "memberRowAvatar"
            radius: 12
            name: row.displayName
            avatarUrl: row.avatarUrl
            speaking: row.ringing
            level: row.level
        }
        Text {
            Layout.fillWidth: true
            text: row.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZentroviaTheme.onSurface
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        AppIcon {
            objectName: "memberRowMuted"
            visible: row.muted
            name: "mic_off"
            size: 14
            color: Qt.rgba(ZentroviaTheme.error.r, ZentroviaTheme.error.g, ZentroviaTheme.error.b, 0.85)
        }
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
