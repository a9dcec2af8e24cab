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

    MessengerHubScreen {
        anchors.fill: parent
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
