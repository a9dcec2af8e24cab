import QtQuick
import Zentrovia.Theme
import Zentrovia.Shell

// The application view: the brand theme in the present mode (the theme animates its own colours over
// 200 ms; the Material style follows it through the window), the window chrome around the whole page
// stack, and the shell as its home page.
Item {
    id: app
    objectName: "ZentroviaApp"

    readonly property alias pageStack: stack
    readonly property alias chrome: chrome

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.canvas
    }

    AppWindowChrome {
        id: chrome
        anchors.fill: parent

        AppPageStack {
            id: stack
            anchors.fill: parent
            focus: true
            initialItem: AppShell {}
        }
    }
}
