import QtQuick
import QtQuick.Controls
import Zentrovia.Widgets
import Zentrovia.Shell

// The application's page stack: its first page stays at the bottom; AppNavigator's requests are
// pushed above it as AppRoute pages with their own transitions.
StackView {
    id: stack

    property int openingMs: 300

    Component {
        id: routeComponent
        AppRoute {}
    }

    Connections {
        target: AppNavigator
        function onPushRequested(request) {
            stack.openingMs = request.transition === NavigationRequest.Default ? 300 : 260
            stack.push(routeComponent, { request: request })
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
        function onPopToRootRequested() {
            if (stack.depth > 1)
                stack.pop(null)
        }
    }

    onDepthChanged: AppNavigator.setDepth(depth)

    pushEnter: Transition {
        NumberAnimation { property: "progress"; from: 0; to: 1; duration: stack.openingMs }
    }
    // The page below stays visible while the new one fades in above it.
    pushExit: Transition {
        PauseAnimation { duration: stack.openingMs }
    }
    popEnter: Transition {
        PauseAnimation { duration: 300 }
    }
    popExit: Transition {
        NumberAnimation { property: "progress"; from: 1; to: 0; duration: 300 }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit

    // Escape closes the top page wherever the focus is. A dialog, sheet or menu open above the pages
    // takes it first: Qt Quick Controls hold a window's shortcuts back while such a popup is open.
    Shortcut {
        sequence: "Escape"
        enabled: stack.depth > 1
        onActivated: AppNavigator.pop()
    }
}
