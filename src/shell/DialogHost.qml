import QtQuick
import Zentrovia.Widgets

// Builds the dialogs that C++ opens through DialogRequests, in the area it fills (the page area under
// the title bar): each dialog gets its request and the request's properties, is opened at once and
// destroyed once it has closed.
Item {
    id: host
    objectName: "dialogHost"

    // Set as the window goes away: its dialogs close as they are destroyed, with nothing left to do.
    property bool tearingDown: false
    Component.onDestruction: tearingDown = true

    Connections {
        target: DialogRequests
        function onOpenRequested(request) {
            const component = Qt.createComponent(request.dialog)
            if (component.status !== Component.Ready) {
                console.warn(component.errorString())
                request.finish()
                return
            }
            const properties = Object.assign({ request: request }, request.properties)
            const dialog = component.createObject(host, properties)
            if (!dialog) {
                request.finish()
                return
            }
            // A value comes with request.finish(value) as the dialog closes; a dialog closed otherwise
            // (Escape, a tap beside it) finishes without one. It is destroyed once it has closed.
            // The request is released once it has finished, maybe before the closing ends: it is
            // touched only while it has not.
            let finished = false
            // The keyboard focus goes back where it was once the dialog has closed.
            const returnFocusTo = host.Window.activeFocusItem
            const returnWithMark = returnFocusTo !== null && returnFocusTo.visualFocus === true
            request.closeRequested.connect(dialog.close)
            request.finishedChanged.connect(() => {
                finished = true
                if (dialog.visible)
                    dialog.close()
            })
            dialog.closed.connect(() => {
                if (!host || host.tearingDown)
                    return
                dialog.destroy()
                if (!finished)
                    request.finish()
                if (returnFocusTo && returnFocusTo.visible)
                    returnFocusTo.forceActiveFocus(returnWithMark ? Qt.TabFocusReason : Qt.PopupFocusReason)
            })
            dialog.open()
        }
    }
}
