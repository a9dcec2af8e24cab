import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The messenger hub, the application's home: for now its rail with the toolbox menu of the sections
// and the member's status bar. The shell hands it the fields below; the three signals are its
// callbacks onOpenSection (with a ZentroviaShellSection value), onEditProfile and onOpenAccount.
Item {
    id: hub
    objectName: "MessengerHubScreen"

    property bool wide: true
    property string displayName
    property string username
    property string avatarUrl
    property bool signedIn: false

    signal openSection(int section)
    signal editProfile
    signal openAccount

    readonly property string shownName: displayName !== "" ? displayName : "Membre"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Server rail.
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 72
            color: ZentroviaTheme.navRailBackground

            ToolButton {
                id: toolbox
                objectName: "toolboxButton"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 52
                height: 52
                checked: menu.visible
                onClicked: menu.visible ? menu.close() : menu.open()
                contentItem: AppIcon {
                    name: "apps"
                    size: 26
                    color: toolbox.checked ? ZentroviaTheme.navRailSelected : ZentroviaTheme.navRailUnselected
                }
                ToolTip.visible: hovered
                ToolTip.delay: 400
                ToolTip.text: qsTr("Boîte à outils")
                Accessible.name: ToolTip.text

                Menu {
                    id: menu
                    objectName: "toolboxMenu"
                    x: toolbox.width + 8
                    y: 0

                    MenuItem {
                        enabled: false
                        text: qsTr("Raccourcis Zentrovia")
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                    MenuItem {
                        text: qsTr("Accueil / News")
                        onTriggered: hub.openSection(ZentroviaShellSection.Home)
                    }
                    MenuItem {
                        text: qsTr("Jeux")
                        onTriggered: hub.openSection(ZentroviaShellSection.Games)
                    }
                    MenuItem {
                        text: qsTr("Communauté")
                        onTriggered: hub.openSection(ZentroviaShellSection.Community)
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: qsTr("Compte")
                        onTriggered: hub.openSection(ZentroviaShellSection.Account)
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: ZentroviaTheme.modeToggleText // own text
                        onTriggered: ThemeModeController.toggle()
                    }
                }
            }
        }

        // Sidebar with the member's status bar at its foot.
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: hub.wide ? 260 : 200
            color: ZentroviaTheme.surfaceContainerLow

            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: ZentroviaTheme.divider
            }

            Rectangle {
                id: statusBar
                objectName: "memberStatusBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 56
                color: ZentroviaTheme.surfaceContainer

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 6
                    spacing: 10

                    AvatarCircle {
                        size: 32
                        name: hub.shownName
                        source: hub.avatarUrl
                        TapHandler {
                            onTapped: if (!hub.signedIn) hub.openAccount()
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "statusName"
                            Layout.fillWidth: true
                            text: hub.shownName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: 13
                            font.weight: Font.ExtraBold
                        }
                        Label {
                            objectName: "statusLine"
                            Layout.fillWidth: true
                            text: hub.signedIn ? "@" + hub.username : qsTr("Se connecter")
                            textFormat: Text.PlainText
                            visible: !hub.signedIn || hub.username !== ""
                            elide: Text.ElideRight
                            color: hub.signedIn ? ZentroviaTheme.onSurface : ZentroviaTheme.primary
                            opacity: hub.signedIn ? 0.7 : 1
                            font.pixelSize: 12
                        }
                        TapHandler {
                            onTapped: hub.openAccount()
                        }
                    }

                    ToolButton {
                        objectName: "editProfileButton"
                        visible: hub.signedIn
                        onClicked: hub.editProfile()
                        contentItem: AppIcon {
                            name: "settings"
                            size: 20
                            color: ZentroviaTheme.onSurface
                        }
                        ToolTip.visible: hovered
                        ToolTip.delay: 400
                        ToolTip.text: qsTr("Modifier le profil")
                        Accessible.name: ToolTip.text
                    }
                }
            }
        }

        // Main pane.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: ZentroviaTheme.surface

            Label {
                anchors.centerIn: parent
                text: qsTr("Zentrovia Messenger")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.35
                font.pixelSize: 20
                font.weight: Font.Black
            }
        }
    }
}
