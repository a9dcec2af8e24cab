import QtQuick

// Lays its visible children out in rows as wide as it is, `spacing` apart both ways, each row
// centred (Flow keeps its rows to the left), in the order of their `index` (a Repeater's delegates
// keep their place among the children when the model moves them). A child that changes size,
// visibility or index lays the rows out again, once per event-loop turn.
Item {
    id: wrap

    property real spacing: 10

    function relayout() {
        const items = []
        for (let i = 0; i < children.length; ++i) {
            if (children[i].visible && children[i].width > 0)
                items.push(children[i])
        }
        const order = item => item.index === undefined ? 0 : item.index
        items.sort((a, b) => order(a) - order(b))
        const rows = []
        let row = []
        let rowWidth = 0
        for (const item of items) {
            const needed = row.length === 0 ? item.width : rowWidth + spacing + item.width
            if (row.length > 0 && needed > width) {
                rows.push({ items: row, width: rowWidth })
                row = [item]
                rowWidth = item.width
            } else {
                row.push(item)
                rowWidth = needed
            }
        }
        if (row.length > 0)
            rows.push({ items: row, width: rowWidth })
        let y = 0
        for (const line of rows) {
            let x = Math.max(0, (width - line.width) / 2)
            let lineHeight = 0
            for (const item of line.items) {
                item.x = x
                item.y = y
                x += item.width + spacing
                lineHeight = Math.max(lineHeight, item.height)
            }
            y += lineHeight + spacing
        }
        implicitHeight = rows.length > 0 ? y - spacing : 0
    }

    onWidthChanged: later.restart()
    // The children whose changes are followed.
    property var watched: []

    onChildrenChanged: {
        const current = []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            current.push(child)
            if (watched.indexOf(child) >= 0)
                continue
            child.widthChanged.connect(later.restart)
            child.heightChanged.connect(later.restart)
            child.visibleChanged.connect(later.restart)
            if (child.indexChanged !== undefined)
                child.indexChanged.connect(later.restart)
        }
        watched = current
        later.restart()
    }

    Timer {
        id: later
        interval: 0
        onTriggered: wrap.relayout()
    }
}
