import QtQuick

// A member's round avatar: the image at `source` (a site image, with the site's image headers), or
// the upper-cased first letter of `name` on the brand orange while there is none.
Item {
    id: avatar

    property real size: 32
    property string name
    property string source

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#FC5F20"
        visible: !picture.visible

        Text {
            anchors.centerIn: parent
            text: avatar.name !== "" ? avatar.name.charAt(0).toUpperCase() : "?"
            textFormat: Text.PlainText
            color: "#F7F9FC"
            font.pixelSize: avatar.size * 0.42
            font.weight: Font.ExtraBold
        }
    }

    Image {
        id: image
        visible: false
        source: avatar.source
        sourceSize.width: Math.ceil(avatar.size * 2)
        sourceSize.height: Math.ceil(avatar.size * 2)
        fillMode: Image.PreserveAspectCrop
        onStatusChanged: picture.requestPaint()
    }

    // Qt Quick clips only to rectangles; the canvas draws the picture through a round path.
    Canvas {
        id: picture
        anchors.fill: parent
        visible: image.status === Image.Ready
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (image.status !== Image.Ready)
                return
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
            ctx.closePath()
            ctx.clip()
            const side = Math.min(image.implicitWidth, image.implicitHeight)
            ctx.drawImage(image, (image.implicitWidth - side) / 2, (image.implicitHeight - side) / 2, side, side,
                          0, 0, width, height)
        }
    }
}
