import QtQuick
import Zentrovia.Widgets

// Home page of news, reviews and agenda; a page without fields.
PlainScreen {
    objectName: "HomeScreen"
    title: qsTr("Accueil / News")
}
