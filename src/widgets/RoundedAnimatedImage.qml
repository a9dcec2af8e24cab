import QtQuick
import Qt5Compat.GraphicalEffects

// An animated site picture (a GIF) that covers its box, clipped to rounded corners (`radius`),
// playing while shown. `ready` tells when it has loaded.
Item {
    id: box

    property url source
    property real radius: 0
    readonly property bool ready: picture.status === Image.Ready

    AnimatedImage {
        id: picture
        anchors.fill: parent
        source: box.source
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        playing: box.visible && box.ready
        visible: false
    }
    Rectangle {
        id: outline
        anchors.fill: parent
        radius: box.radius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        visible: box.ready
        source: picture
        maskSource: outline
    }
}
