import QtQuick

// The verdict badge of a rating: "Recommandé", "À considérer" or "À éviter" on its colour, a pill.
Rectangle {
    id: badge

    property string text
    property color textColor: "white"

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    radius: height / 2

    Text {
        id: label
        objectName: "reviewBadgeText"
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: badge.textColor
        font.pixelSize: 12
        font.weight: 800
    }
}
