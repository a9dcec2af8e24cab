import QtQuick

// A media block's frame: corners of radius 8, a 1 px border in black at 12 %, a soft shadow 2 px
// below, and the content inside the rounded outline. The content rounds its own corners to
// `radius` (SitePicture, SiteAnimation, rounded rectangles): a mask over it would take a shader
// effect, which the software scene graph does not draw.
Item {
    id: frame

    default property alias content: inner.data
    property real radius: 8
    property color fill: "transparent"

    // The soft shadow 2 px below, drawn as two faint rounded layers: a blur effect would be drawn
    // again at every frame of a scrolling list.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -4
        anchors.leftMargin: -2
        anchors.rightMargin: -2
        radius: frame.radius + 2
        color: Qt.rgba(0, 0, 0, 0.03)
    }
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: frame.radius
        color: Qt.rgba(0, 0, 0, 0.05)
    }

    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: frame.fill
    }

    Item {
        id: inner
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }
}
