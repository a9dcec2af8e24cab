import QtQuick

// A pane that belongs to one key: whenever `key` changes, the pane in place is destroyed and `build`
// asks for a fresh one, so nothing of one channel's pane (its state, a voice room) carries over to
// another, and no pane ever sees the fields of another key.
//   KeyedPane { id: keyed; key: state.paneKey
//               onBuild: key => keyed.show(component.createObject(keyed, {...})) }
// The handler gives the pane its fields as initial values (or as bindings it makes for that key
// alone) and hands it to show() (nothing for no pane); the pane fills the KeyedPane.
Item {
    id: host

    property string key
    readonly property Item item: current

    signal build(string key)

    property Item current: null

    // The key's first value is set while the host is being created: that change builds nothing, the
    // completion builds the first pane (two panes, each loading from the site, came of it before).
    property bool completed: false
    onKeyChanged: if (completed) rebuild()
    Component.onCompleted: {
        completed = true
        rebuild()
    }
    Component.onDestruction: if (current) current.destroy()

    function rebuild() {
        if (current) {
            current.visible = false
            current.destroy()
            current = null
        }
        build(key)
    }

    function show(pane) {
        current = pane
        if (pane) {
            pane.width = Qt.binding(() => host.width)
            pane.height = Qt.binding(() => host.height)
        }
    }
}
