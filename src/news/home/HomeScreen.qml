import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News
import Zentrovia.Community

// The home section: the site's editorial front page (HomeScreenState loads it). Its app bar holds
// the back and "Menu" buttons, the logo and the page's actions; the drawer leads to the categories.
// While the articles load the body is a spinner; a failure or an empty list is a text; otherwise
// the data view (HomeBody) under a pull-to-refresh indicator.
Page {
    id: screen

    /// The state, for tests and the screenshot tool.
    readonly property HomeScreenState homeState: home
    readonly property bool canPop: AppNavigator.depth > 1

    objectName: "HomeScreen"

    background: Rectangle {
        color: ZentroviaTheme.surfaceContainerLowest
    }
    // Material's own fields, switches, combo boxes and tabs show their focus too faintly.
    BarFocusMark {
        background: ZentroviaTheme.pageBackground
        round: false
        gap: 2
    }

    HomeScreenState {
        id: home
    }

    header: ToolBar {
        height: 48
        background: Rectangle {
            color: ZentroviaTheme.appBarBackground
        }

        Row {
            id: leading
            objectName: "homeLeading"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: screen.canPop ? 96 : implicitWidth

            ToolButton {
                objectName: "backButton"
                visible: screen.canPop
                onClicked: AppNavigator.pop()
                contentItem: AppIcon {
                    name: "arrow_back"
                    size: 24
                    color: ZentroviaTheme.appBarForeground
                }
                PlainToolTip {
                    text: qsTr("Retour")
                }
                Accessible.name: qsTr("Retour")
            }
            ToolButton {
                id: menuButton
                objectName: "menuButton"
                onClicked: drawer.open()
                contentItem: AppIcon {
                    name: "menu"
                    size: 24
                    color: ZentroviaTheme.appBarForeground
                }
                PlainToolTip {
                    text: qsTr("Menu")
                }
                Accessible.name: qsTr("Menu")
            }
        }

        AppLogoTitle {
            anchors.centerIn: parent
            height: 28
        }

        // The page's actions: the notifications button.
        Row {
            objectName: "homeActions"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter

            CommunityNotificationsButton {
                flow: home.notifications
            }
        }
    }

    // Below the window's title bar, over the rest of the window's height; 0.9 × its width.
    CommunityNotificationsSheet {
        flow: home.notifications
    }

    HomeDrawer {
        id: drawer
        // The keyboard comes back to the button that opened the drawer, not to the window.
        onClosed: menuButton.forceActiveFocus(Qt.PopupFocusReason)
        width: Math.round((screen.Window.window ? screen.Window.window.width : screen.width) * 0.9)
        home: home
        onAboutToShow: {
            const top = screen.mapToItem(null, 0, 0).y
            y = top
            height = (screen.Window.window ? screen.Window.window.height : screen.height) - top
        }
    }

    BusyIndicator {
        objectName: "homeSpinner"
        anchors.centerIn: parent
        running: home.articlesStatus === LoadState.Loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }
    Column {
        visible: home.articlesStatus === LoadState.Failed
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 16

        Text {
            objectName: "homeFailure"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Impossible de charger l'accueil.\n") + home.articlesError
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.bodyLarge.size
        }
        SignInAction {
            width: parent.width
            centred: true
            failure: home.articlesFailure
        }
    }
    Text {
        objectName: "homeEmpty"
        visible: home.articlesStatus === LoadState.Ready && home.articleCount === 0
        anchors.centerIn: parent
        text: qsTr("Aucun article disponible.")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.bodyLarge.size
    }

    // The data view is made for each list and dropped while the articles load again, pull
    // indicator included.
    Loader {
        id: bodyLoader
        anchors.fill: parent
        active: home.articlesStatus === LoadState.Ready && home.articleCount > 0
        // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        sourceComponent: Component {
            Item {
                HomeBody {
                    id: homeBody
                    anchors.fill: parent
                    home: screen.homeState
                }
                PullToRefresh {
                    anchors.fill: parent
                    flickable: homeBody
                    strokeWidth: 2.5
                    onRefreshRequested: screen.homeState.refresh()
                }
            }
        }
        // qmllint enable unqualified
    }
}
