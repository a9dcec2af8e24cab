import QtQuick
import Zentrovia.Widgets

// The games list; a page without fields.
PlainScreen {
    objectName: "GamesScreen"
    title: qsTr("Jeux")
}
