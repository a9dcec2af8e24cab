import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger
import Zentrovia.Shell

// The shell: a plain page on the theme's surface whose only content is the messenger hub.
Page {
    id: shell
    objectName: "AppShell"

    readonly property alias shellState: shellState

    background: Rectangle {
        color: ZentroviaTheme.surface
    }

    AppShellState {
        id: shellState
        view: shell
        windowWidth: shell.Window.width
    }

    // The page stack places the shell in the window only after making it: the hub waits for the
    // window's width, so that it builds the layout of that width alone (each layout starts its
    // panes, and the private messages ask the site at their start).
    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: shellState.windowWidth > 0
        sourceComponent: MessengerHubScreen {
            wide: shellState.wide
            displayName: MemberSession.displayName
            username: MemberSession.username
            avatarUrl: MemberSession.avatarUrl
            signedIn: MemberSession.signedIn
            onOpenSection: section => shellState.openSection(section)
            onEditProfile: shellState.openEditProfile()
            onOpenAccount: shellState.openSection(ZentroviaShellSection.Account)
        }
    }
    // qmllint enable unqualified
}
