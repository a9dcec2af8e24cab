import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets

// A page of a section that is not built yet: the application bar and the section's title.
AppPage {
    id: screen

    Label {
        objectName: "screenTitle"
        anchors.centerIn: parent
        text: screen.title
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: 22
        font.weight: Font.Black
    }
}
