import QtQuick

// A site picture that covers its box, clipped to rounded corners (`radius`; half the side gives a
// circle). `ready` and `failed` tell the view when to show something else in its place: nothing is
// drawn until the picture has loaded. The picture is decoded at twice the box size at most.
Item {
    id: box

    property url source
    property real radius: 0
    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error

    Image {
        id: image
        visible: false
        source: box.source
        asynchronous: true
        sourceSize.width: Math.ceil(box.width * 2)
        sourceSize.height: Math.ceil(box.height * 2)
        fillMode: Image.PreserveAspectCrop
        onStatusChanged: picture.requestPaint()
    }

    // Qt Quick clips only to rectangles; the canvas draws the picture through a rounded path.
    Canvas {
        id: picture
        anchors.fill: parent
        visible: box.ready
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Connections {
            target: box
            function onRadiusChanged() { picture.requestPaint() }
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (image.status !== Image.Ready)
                return
            const r = Math.min(box.radius, width / 2, height / 2)
            ctx.beginPath()
            ctx.moveTo(r, 0)
            ctx.arcTo(width, 0, width, height, r)
            ctx.arcTo(width, height, 0, height, r)
            ctx.arcTo(0, height, 0, 0, r)
            ctx.arcTo(0, 0, width, 0, r)
            ctx.closePath()
            ctx.clip()
            // Cover: the largest centred part of the picture with the box's proportions.
            const iw = image.implicitWidth
            const ih = image.implicitHeight
            const scale = Math.max(width / iw, height / ih)
            const sw = width / scale
            const sh = height / scale
            ctx.drawImage(image, (iw - sw) / 2, (ih - sh) / 2, sw, sh, 0, 0, width, height)
        }
    }
}
