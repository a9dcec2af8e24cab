import QtQuick
import Zentrovia.Widgets

// A list of a review's strong or weak points: the icon and title in the card's colour, then each
// point after a bullet (the review layout gives at most five).
Rectangle {
    id: card

    property string title
    property string icon
    property var items: []
    property color accent: "white"

    implicitHeight: content.implicitHeight + 20
    radius: 10
    color: Qt.rgba(6 / 255, 17 / 255, 33 / 255, 0.34)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.14)

    Column {
        id: content
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 6

        Row {
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: card.icon
                size: 16
                color: card.accent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                textFormat: Text.PlainText
                color: card.accent
                font.pixelSize: 14
                font.weight: 800
            }
        }
        Repeater {
            model: card.items
            delegate: Text {
                required property string modelData
                width: parent ? parent.width : 0
                text: "• " + modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E8F1FF"
                font.pixelSize: 13
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.4
            }
        }
    }
}
