import QtQuick
import Zentrovia.Theme

// A section title of the home page: a 4 × 18 orange bar, 10 px, the title upper-cased; 12 px below
// (`extraGap` more for the review, agenda and upcoming-release titles).
Item {
    id: sectionTitle

    property string title
    property real extraGap: 0

    implicitHeight: row.height + 12 + extraGap

    Row {
        id: row
        width: parent.width
        spacing: 10

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: 18
            radius: 4
            color: "#FC5F20"
        }
        Text {
            objectName: "sectionTitle"
            width: parent.width - 14
            text: sectionTitle.title.toUpperCase()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.titleMedium.size
            font.weight: Font.Black
            font.letterSpacing: 0.6
        }
    }
}
