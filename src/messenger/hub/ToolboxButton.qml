import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zentrovia.Theme
import Zentrovia.Widgets

// The toolbox: a rail button that opens (or closes) the menu of the site's sections, the private
// messages, the account and the light/dark switch, 8 px to its right.
RailButton {
    id: toolbox
    objectName: "toolboxButton"

    signal openSection(int section)
    signal openDms

    tooltip: qsTr("Boîte à outils")
    selected: menuHolder.item !== null && (menuHolder.item as T.Menu).visible
    onTapped: menuHolder.item !== null && (menuHolder.item as T.Menu).visible ? menuHolder.close() : menuHolder.open()

    AppIcon {
        anchors.centerIn: parent
        name: "apps"
        size: 24
        color: "#F7F9FC"
    }

    // Made on the first tap; the focus comes back to the button once it closes.
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    LazyPopup {
        id: menuHolder
        sourceComponent: PanelMenu {
            id: menu
            objectName: "toolboxMenu"
            x: toolbox.width + 8
            y: 0

            // A heading, not an action: drawn in the menu's muted ink rather than the greyed text
            // of a disabled item (2.6:1).
            MenuItem {
                id: shortcutsHeading
                enabled: false
                text: qsTr("Raccourcis Zentrovia")
                font.pixelSize: 12
                font.weight: Font.Bold
                contentItem: Label {
                    text: shortcutsHeading.text
                    textFormat: Text.PlainText
                    font: shortcutsHeading.font
                    color: ZentroviaTheme.onSurfaceVariant
                    verticalAlignment: Text.AlignVCenter
                }
            }
            MenuItem {
                objectName: "toolboxHome"
                text: qsTr("Accueil / News")
                onTriggered: toolbox.openSection(ZentroviaShellSection.Home)
            }
            MenuItem {
                text: qsTr("Jeux")
                onTriggered: toolbox.openSection(ZentroviaShellSection.Games)
            }
            MenuItem {
                text: qsTr("Communauté")
                onTriggered: toolbox.openSection(ZentroviaShellSection.Community)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "toolboxDms"
                text: qsTr("Messages privés")
                onTriggered: toolbox.openDms()
            }
            MenuItem {
                text: qsTr("Compte")
                onTriggered: toolbox.openSection(ZentroviaShellSection.Account)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "toolboxThemeToggle"
                text: ZentroviaTheme.modeToggleText // own text
                icon.source: ""
                onTriggered: ThemeModeController.toggle()
                contentItem: Row {
                    spacing: 12
                    leftPadding: 4
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: ZentroviaTheme.modeToggleIcon
                        size: 20
                        color: ZentroviaTheme.onSurface
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ZentroviaTheme.modeToggleText
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
