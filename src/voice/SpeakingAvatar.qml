import QtQuick
import Zentrovia.Widgets

// A voice member's picture that rings green while he speaks: the ring and border grow with `level`
// (0 to 1), with a soft green glow; changes ease out over 90 ms. Without a picture, the upper-cased
// first letter of the name ("?" for none).
Item {
    id: avatar

    property string name
    property string avatarUrl
    property real radius: 16
    property bool speaking: false
    property real level: 0

    readonly property real v: speaking ? Math.max(0.08, Math.min(1, level)) : 0
    readonly property real ring: speaking ? 3.5 * v + 2 : 0

    width: 2 * radius
    height: 2 * radius

    // The glow: a wider, fainter disc behind the ring.
    Rectangle {
        anchors.centerIn: parent
        width: parent.width + 2 * (avatar.speaking ? 1.2 * avatar.v + (10 * avatar.v + 4) / 3 : 0)
        height: width
        radius: width / 2
        color: "#23A55A"
        opacity: avatar.speaking ? (0.35 + 0.55 * avatar.v) * 0.55 * 0.5 : 0
        Behavior on width { NumberAnimation { duration: 90; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 90; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: avatar.ring
        border.color: Qt.rgba(0x23 / 255, 0xA5 / 255, 0x5A / 255, avatar.speaking ? 0.55 + 0.45 * avatar.v : 0)
        Behavior on border.width { NumberAnimation { duration: 90; easing.type: Easing.OutCubic } }
    }
    AvatarCircle {
        anchors.centerIn: parent
        size: 2 * avatar.radius - 2 * avatar.ring
        name: avatar.name
        source: avatar.avatarUrl
    }
}
