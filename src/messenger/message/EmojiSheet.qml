import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The composer's emoji sheet: a fixed grid of emoji, eight a row; a tap gives the emoji
// (`picked(emoji)`) and closes the sheet.
BottomSheet {
    id: sheet
    objectName: "emojiSheet"

    property var emojis: []
    signal picked(string emoji)

    title: qsTr("Smileys")
    // Eight square cells a row in a grid 220 px high: narrower than other sheets, so that the grid
    // shows four rows and a half rather than two.
    maxWidth: 440

    GridView {
        id: grid
        objectName: "emojiGrid"
        Layout.fillWidth: true
        Layout.preferredHeight: 220
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 4
        clip: true
        model: sheet.emojis
        cellWidth: Math.floor(width / 8)
        cellHeight: cellWidth
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: cell
            required property string modelData
            // qmllint disable unqualified
            width: grid.cellWidth
            height: grid.cellHeight
            // qmllint enable unqualified
            padding: 0
            Accessible.name: cell.modelData
            background: Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 8
                color: cell.down ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                           ZentroviaTheme.onSurface.b, 0.12)
                                 : cell.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                          ZentroviaTheme.onSurface.b, 0.06) : "transparent"
            }
            contentItem: Text {
                text: cell.modelData
                textFormat: Text.PlainText
                font.family: RichContent.emojiFamily
                font.pixelSize: 26
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            // qmllint disable unqualified
            onClicked: {
                sheet.picked(cell.modelData)
                sheet.close()
            }
            // qmllint enable unqualified
        }
    }
}
