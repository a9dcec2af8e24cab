import QtQuick
import Zentrovia.Widgets
import Zentrovia.Shell

// The window chrome: the title bar across the top and the page stack (`child`) filling the rest.
//
// Where popups live: Qt Quick Controls draws every Popup, Dialog and Drawer, and the dim of the modal
// ones, in the window's overlay layer (z 1000001 on the window's content item), which spans the whole
// window. The title bar and the notification host are therefore put on the window's content item
// above that layer, so that no dialog, sheet or dim ever covers the bar or blocks its buttons. The
// pages live in `content`, below the bar; a popup declared in a page is parented to it and centres
// with `anchors.centerIn: parent`, so dialogs open in the page area under the bar.
Item {
    id: chrome

    default property alias child: content.data
    readonly property alias titleBar: titleBar
    readonly property alias contentArea: content

    readonly property Item windowLayer: Window.contentItem ? Window.contentItem : chrome

    // Hidden from the accessibility tree while a dialog or sheet is open over it.
    PageLayer {
        id: content
        anchors.fill: parent
        anchors.topMargin: titleBar.height

        // The dialogs that C++ opens and awaits (DialogRequests).
        DialogHost {
            anchors.fill: parent
        }

        // The update service's dialog, in the page area like every dialog.
        Loader {
            readonly property url dialogFile: Qt.resolvedUrl("AppUpdateDialog.qml")
            anchors.fill: parent
            source: AppNavigator.exists(dialogFile) ? dialogFile : ""
        }
    }

    ZentroviaTitleBar {
        id: titleBar
        objectName: "titleBar"
        parent: chrome.windowLayer
        z: 1000002
        x: 0
        y: 0
        width: parent ? parent.width : 0
    }

    WindowResizeBorder {
        parent: chrome.windowLayer
        z: 1000004
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        titleBarState: titleBar.titleBarState
        visible: !titleBar.titleBarState.maximized
    }

    NotificationHost {
        parent: chrome.windowLayer
        z: 1000003
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
    }

}
