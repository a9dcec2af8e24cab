import QtQuick
import Zentrovia.Messenger

// A member's status dot (MemberPresence.statusDot): a disc in the status colour inside a ring in the
// colour of the surface behind the avatar, with the mark of do-not-disturb (a bar) or idle (a disc).
//   PresenceDot { status: "dnd"; ringColor: bar.color; dotSize: MemberPresence.memberBarDot }
Item {
    id: dot

    property string status
    property color ringColor
    /// {ringWidth, diameter}, one of MemberPresence's placements.
    property var dotSize: MemberPresence.memberBarDot

    readonly property var drawing: MemberPresence.statusDot(status, ringColor.toString(), dotSize.ringWidth,
                                                            dotSize.diameter)

    width: drawing.diameter
    height: drawing.diameter

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: dot.ringColor
    }
    Rectangle {
        anchors.centerIn: parent
        width: dot.drawing.diameter - 2 * dot.drawing.ringWidth
        height: width
        radius: width / 2
        color: dot.drawing.fillColor
    }
    Rectangle {
        visible: dot.drawing.mark === "bar"
        anchors.centerIn: parent
        width: dot.drawing.markSize
        height: Math.max(1.5, dot.drawing.markSize / 4)
        radius: height / 2
        color: dot.ringColor
    }
    Rectangle {
        visible: dot.drawing.mark === "disc"
        anchors.centerIn: parent
        width: dot.drawing.markSize
        height: width
        radius: width / 2
        color: dot.ringColor
    }
}
