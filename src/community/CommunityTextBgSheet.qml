import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// qmllint disable unqualified
// The background sheet of the community composer: "Aucun", then one tile per background of the
// composer's table, the current one outlined in white. A tile closes the sheet with its key ("" for
// "Aucun": `chosen(key)`); any other closing changes nothing.
BottomSheet {
    id: sheet
    objectName: "textBgSheet"

    property CommunityComposerState composerState
    readonly property string current: composerState ? composerState.textBg : ""

    maxWidth: 480

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: qsTr("Fond de texte")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleMedium.size
        font.weight: Font.ExtraBold
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: grid.implicitHeight + 32

    Grid {
        id: grid
        x: 16
        y: 16
        width: parent.width - 32
        columns: 4
        spacing: 8
        readonly property real tile: Math.floor((width - 3 * spacing) / 4)

        Rectangle {
            objectName: "textBgNone"
            width: grid.tile
            height: grid.tile
            radius: 10
            color: ZentroviaTheme.surface
            border.width: 1
            border.color: ZentroviaTheme.divider
            Text {
                anchors.centerIn: parent
                text: qsTr("Aucun")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: 12
                font.weight: Font.Bold
            }
            TapHandler {
                onTapped: sheet.choose("")
            }
        }

        Repeater {
            model: sheet.composerState ? sheet.composerState.textBackgrounds() : []
            delegate: Rectangle {
                id: tile
                required property var modelData
                objectName: "textBg-" + modelData.key
                width: grid.tile
                height: grid.tile
                radius: 10
                border.width: sheet.current === modelData.key ? 2 : 0
                border.color: "#FFFFFF"
                // Around the white border, a ring in the theme's primary: white alone vanished on
                // the light sheet.
                Rectangle {
                    visible: sheet.current === tile.modelData.key
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: tile.radius + 3
                    color: "transparent"
                    border.width: 2
                    border.color: ZentroviaTheme.primary
                }
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: tile.modelData.from
                    }
                    GradientStop {
                        position: 1
                        color: tile.modelData.to
                    }
                }
                Text {
                    anchors.centerIn: parent
                    text: tile.modelData.label
                    textFormat: Text.PlainText
                    color: tile.modelData.ink
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    // The soft shadow lifts light ink only; under dark ink it would blur the letters.
                    style: tile.modelData.ink.hslLightness > 0.5 ? Text.Raised : Text.Normal
                    styleColor: "#66000000"
                }
                TapHandler {
                    onTapped: sheet.choose(tile.modelData.key)
                }
            }
        }
    }
}
}
