import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets

// A button of the public profile: filled (brand), tonal or outlined, with an icon before its label;
// a small spinner stands in for the icon while `busy`.
Button {
    id: action

    property string iconName
    property string label
    property string kind: "filled"
    property bool busy: false
    readonly property color foreground: kind === "filled" ? ZentroviaTheme.onPrimary
                                      : kind === "tonal" ? ZentroviaTheme.onSecondaryContainer
                                      : ZentroviaTheme.primary

    flat: true
    opacity: enabled ? 1 : 0.5
    Accessible.name: label
    background: Rectangle {
        implicitHeight: 44
        radius: ZentroviaTheme.buttonRadius
        color: action.kind === "filled" ? ZentroviaTheme.primary
             : action.kind === "tonal" ? ZentroviaTheme.secondaryContainer
             : (action.hovered ? Qt.rgba(ZentroviaTheme.primary.r, ZentroviaTheme.primary.g,
                                         ZentroviaTheme.primary.b, 0.06) : "transparent")
        border.width: action.kind === "outlined" ? 1 : 0
        border.color: ZentroviaTheme.outline
    }
    contentItem: Item {
        implicitHeight: 24
        // The row's own width: childrenRect would follow the row's centring, which follows the
        // button's width, which follows this. (An id here would undo the style's deferred item.)
        implicitWidth: children[0].implicitWidth
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !action.busy && action.iconName !== ""
                name: action.iconName
                size: 18
                color: action.foreground
            }
            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                visible: action.busy
                running: visible
                implicitWidth: 14
                implicitHeight: 14
                padding: 0
                Material.accent: action.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: action.label
                textFormat: Text.PlainText
                color: action.foreground
                font.pixelSize: ZentroviaTheme.labelLarge.size
                font.weight: Font.DemiBold
            }
        }
    }
}
