import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets

// A button of the server settings page: filled (brand), tonal or text, with an optional leading icon
// that a 16 px progress circle replaces while `working`.
RaisedButton {
    id: button

    /// "filled", "tonal" or "text".
    property string look: "tonal"
    property string iconName
    property bool working: false
    readonly property bool marksOwnFocus: true

    readonly property color ink: look === "filled" ? ZentroviaTheme.filledButtonForeground
                                 : look === "tonal" ? ZentroviaTheme.onSecondaryContainer
                                                    : ZentroviaTheme.primary

    flat: look === "text"
    font.capitalization: Font.MixedCase
    font.weight: Font.DemiBold
    Material.background: look === "filled" ? ZentroviaTheme.filledButtonBackground
                         : look === "tonal" ? ZentroviaTheme.secondaryContainer
                                            : "transparent"
    Material.elevation: 0

    // No ids inside: the control's deferred contentItem would be built at once.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: 8
            opacity: button.enabled ? 1 : 0.5

            Item {
                visible: button.iconName !== "" || button.working
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                AppIcon {
                    anchors.centerIn: parent
                    visible: !button.working
                    name: button.iconName
                    size: 18
                    color: button.ink
                }
                BusyIndicator {
                    objectName: "buttonProgress"
                    anchors.centerIn: parent
                    visible: button.working
                    running: visible
                    width: 16
                    height: 16
                    padding: 0
                    Material.accent: button.ink
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: button.ink
                font: button.font
            }
        }
    }

    // Material's focus tint on the tonal fill reads at about 1.1:1.
    FocusMark {
        anchors.fill: button.background
        shown: button.visualFocus
        radius: height / 2
        gap: 2
    }
}
