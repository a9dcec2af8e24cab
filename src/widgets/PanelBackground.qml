import QtQuick
import Zentrovia.Widgets

/// The panel of a raised control (a dialog, a menu, a raised button): a rounded face over the soft
/// shadow of its elevation. The toolkit's own panels draw that shadow, and the face with it, through
/// a shader effect, which Qt Quick's software scene graph leaves out; these nine-patches draw the
/// same with both scene graphs.
Item {
    id: panel

    property color color
    property real radius: 0
    /// The toolkit's elevation imitated: 0, 2, 4, 8, 16 or 24 (another value takes the next lower).
    property int elevation: 0

    // The toolkit's three shadows of each elevation (offset down, blur, spread), drawn at 20 %, 14 % and
    // 12 % black as it does.
    readonly property var shadowSets: [
        [0, []],
        [2, [[1, 5, 0], [2, 2, 0], [3, 1, -2]]],
        [4, [[2, 4, -1], [4, 5, 0], [1, 10, 0]]],
        [8, [[5, 5, -3], [8, 10, 1], [3, 14, 2]]],
        [16, [[8, 10, -5], [16, 24, 2], [6, 30, 5]]],
        [24, [[11, 15, -7], [24, 38, 3], [9, 46, 8]]]
    ]
    readonly property var shadows: {
        let chosen = [];
        for (const set of shadowSets) {
            if (set[0] <= elevation)
                chosen = set[1];
        }
        return chosen;
    }

    BoxShadow {
        readonly property var shade: panel.shadows.length > 0 ? panel.shadows[0] : [0, 0, 0]

        visible: panel.shadows.length > 0
        x: -shade[2]
        y: -shade[2]
        width: panel.width + 2 * shade[2]
        height: panel.height + 2 * shade[2]
        radius: Math.max(0, panel.radius + shade[2])
        // The toolkit's glow reaches half as far as a box shadow of the same blur.
        blur: shade[1] / 2
        offsetY: shade[0]
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    BoxShadow {
        readonly property var shade: panel.shadows.length > 1 ? panel.shadows[1] : [0, 0, 0]

        visible: panel.shadows.length > 1
        x: -shade[2]
        y: -shade[2]
        width: panel.width + 2 * shade[2]
        height: panel.height + 2 * shade[2]
        radius: Math.max(0, panel.radius + shade[2])
        blur: shade[1] / 2
        offsetY: shade[0]
        color: Qt.rgba(0, 0, 0, 0.14)
    }
    BoxShadow {
        readonly property var shade: panel.shadows.length > 2 ? panel.shadows[2] : [0, 0, 0]

        visible: panel.shadows.length > 2
        x: -shade[2]
        y: -shade[2]
        width: panel.width + 2 * shade[2]
        height: panel.height + 2 * shade[2]
        radius: Math.max(0, panel.radius + shade[2])
        blur: shade[1] / 2
        offsetY: shade[0]
        color: Qt.rgba(0, 0, 0, 0.12)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: panel.radius
        color: panel.color
    }
}
