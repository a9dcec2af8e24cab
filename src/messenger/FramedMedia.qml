import QtQuick
import Qt5Compat.GraphicalEffects

// A media block's frame: corners of radius 8, a 1 px border in black at 12 %, a soft shadow 2 px
// below, and the content clipped to the rounded outline (anti-aliased).
Item {
    id: frame

    default property alias content: inner.data
    property real radius: 8
    property color fill: "transparent"

    Rectangle {
        id: outline
        anchors.fill: parent
        radius: frame.radius
        color: "black"
        visible: false
    }
    DropShadow {
        anchors.fill: parent
        source: outline
        verticalOffset: 2
        radius: 8
        samples: 17
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: frame.fill
    }

    // The content is drawn once, through the rounded outline.
    Item {
        id: inner
        anchors.fill: parent
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: inner
        maskSource: outline
    }

    Rectangle {
        anchors.fill: parent
        radius: frame.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }
}
