import QtQuick
import Zentrovia.Widgets

// The add-server button of the rail and the strip: a green ring around a green plus.
RailButton {
    objectName: "addServerButton"
    tooltip: qsTr("Ajouter un serveur")
    accent: true

    AppIcon {
        anchors.centerIn: parent
        name: "add"
        size: 24
        color: "#23A55A"
    }
}
