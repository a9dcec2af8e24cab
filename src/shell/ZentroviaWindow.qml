import QtQuick
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Shell

// The main window. Start-up creates it hidden, prepares it through the window manager and then sets
// `content` to the application view. Qt 6.4's Material style hands its attached properties to popups
// (menus, dialogs, tooltips) only through their window, so the theme is applied here, once the view
// is loaded: the theme mode has been read by then.
Window {
    id: window
    objectName: "ZentroviaWindow"

    property url content
    readonly property Item view: loader.item as Item
    readonly property bool themed: loader.status === Loader.Ready

    visible: false
    color: "transparent"

    Material.theme: themed && ZentroviaTheme.dark ? Material.Dark : Material.Light
    Material.primary: themed ? ZentroviaTheme.primary : "#FC5F20"
    // Highlighted controls write light text on the accent: the deep orange of the filled buttons.
    Material.accent: themed ? ZentroviaTheme.filledButtonBackground : "#FC5F20"
    Material.background: themed ? ZentroviaTheme.pageBackground : "transparent"
    Material.foreground: themed ? ZentroviaTheme.onSurface : "#111827"

    WindowKeys {
        window: window
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        source: window.content
    }
}
