import QtQuick
import Zentrovia.Widgets

// A voice member's picture that rings green while he speaks: with v the level held to 0.08..1, a
// ring of 3.5 v + 2 px around the picture (which shrinks by as much), its green at 0.55 + 0.45 v, and
// a green glow (blur 10 v + 4, spread 1.2 v) behind it. Ring, border and glow ease out over 90 ms.
// Without a picture, the upper-cased first letter of the name ("?" for none).
Item {
    id: avatar

    property string name
    property string avatarUrl
    property real radius: 16
    property bool speaking: false
    property real level: 0

    readonly property real v: speaking ? Math.max(0.08, Math.min(1, level)) : 0

    // What is drawn, each eased on its own so that a member who stops talking fades out.
    property real ringWidth: speaking ? 3.5 * v + 2 : 0
    property real ringOpacity: speaking ? 0.55 + 0.45 * v : 0
    property real glowOpacity: speaking ? (0.35 + 0.55 * v) * 0.55 : 0
    property real glowBlur: 10 * v + 4
    property real glowSpread: 1.2 * v
    Behavior on ringWidth { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
    Behavior on ringOpacity { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
    Behavior on glowOpacity { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
    Behavior on glowBlur { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }
    Behavior on glowSpread { NumberAnimation { duration: 90; easing.type: Easing.OutQuad } }

    width: 2 * radius
    height: 2 * radius

    // The glow: the circle grown by the spread, its edge blurred as a shadow of that blur would be
    // (a Gaussian of sigma 0.58 × blur + 0.5, drawn as a radial gradient out to two sigmas).
    Canvas {
        id: glow
        objectName: "speakingGlow"
        readonly property real sigma: 0.57735 * avatar.glowBlur + 0.5
        readonly property real edge: avatar.radius + avatar.glowSpread
        readonly property real outer: edge + 2 * sigma
        anchors.centerIn: parent
        width: Math.ceil(2 * outer)
        height: width
        visible: avatar.glowOpacity > 0.001
        opacity: avatar.glowOpacity
        onOuterChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = width / 2
            const gradient = ctx.createRadialGradient(c, c, 0, c, c, outer)
            const solid = "rgba(35, 165, 90, 1)"
            gradient.addColorStop(0, solid)
            gradient.addColorStop(Math.max(0, edge - sigma) / outer, solid)
            gradient.addColorStop(edge / outer, "rgba(35, 165, 90, 0.5)")
            gradient.addColorStop(1, "rgba(35, 165, 90, 0)")
            ctx.fillStyle = gradient
            ctx.beginPath()
            ctx.arc(c, c, outer, 0, 2 * Math.PI)
            ctx.fill()
        }
    }
    AvatarCircle {
        objectName: "speakingPicture"
        anchors.centerIn: parent
        size: 2 * (avatar.radius - avatar.ringWidth)
        name: avatar.name
        source: avatar.avatarUrl
    }
    Rectangle {
        objectName: "speakingRing"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: avatar.ringWidth
        border.color: Qt.rgba(0x23 / 255, 0xA5 / 255, 0x5A / 255, avatar.ringOpacity)
        visible: avatar.ringWidth > 0.01
    }
}
