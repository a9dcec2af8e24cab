import QtQuick

// The window's resize border: a frameless window has no system border, so a press within `grip`
// pixels of an edge or corner hands the resizing to the system.
Item {
    id: border

    required property var titleBarState
    property int grip: 5

    component Grip: Item {
        id: gripItem
        required property int edges
        property int shape: Qt.ArrowCursor
        property var resizer

        HoverHandler {
            cursorShape: gripItem.shape
        }
        DragHandler {
            target: null
            dragThreshold: 0
            onActiveChanged: if (active) gripItem.resizer.startResize(gripItem.edges)
        }
    }

    Grip { resizer: border.titleBarState; edges: Qt.TopEdge; shape: Qt.SizeVerCursor; x: border.grip; width: border.width - 2 * border.grip; height: border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.BottomEdge; shape: Qt.SizeVerCursor; x: border.grip; y: border.height - border.grip; width: border.width - 2 * border.grip; height: border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.LeftEdge; shape: Qt.SizeHorCursor; y: border.grip; width: border.grip; height: border.height - 2 * border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.RightEdge; shape: Qt.SizeHorCursor; x: border.width - border.grip; y: border.grip; width: border.grip; height: border.height - 2 * border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.TopEdge | Qt.LeftEdge; shape: Qt.SizeFDiagCursor; width: border.grip; height: border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.BottomEdge | Qt.RightEdge; shape: Qt.SizeFDiagCursor; x: border.width - border.grip; y: border.height - border.grip; width: border.grip; height: border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.TopEdge | Qt.RightEdge; shape: Qt.SizeBDiagCursor; x: border.width - border.grip; width: border.grip; height: border.grip }
    Grip { resizer: border.titleBarState; edges: Qt.BottomEdge | Qt.LeftEdge; shape: Qt.SizeBDiagCursor; y: border.height - border.grip; width: border.grip; height: border.grip }
}
