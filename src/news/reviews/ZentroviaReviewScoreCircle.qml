import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The circular score badge of reviews: the score clamped to 0..10 with one decimal, white on the
// review blue, a white ring and a soft shadow below. `size` is the diameter.
Item {
    id: circle

    property real score: 0
    property real size: 48

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    BoxShadow {
        anchors.fill: parent
        radius: circle.size / 2
        blur: 18
        offsetY: 8
        color: Qt.rgba(0, 0, 0, 0.25)
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: ZentroviaReviewTheme.reviewBlue
        border.width: 3
        border.color: Qt.rgba(1, 1, 1, 0.9)
    }

    Text {
        objectName: "scoreCircleText"
        anchors.centerIn: parent
        text: SiteText.scoreText(circle.score)
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: circle.size >= 46 ? 16 : 14
        font.weight: 800
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.0
    }
}
