import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// A member's public profile page, opened through AppPages::publicProfile with the member's id and
// optional login (neither: the signed-in member). Banner, name, counts, the follow and friend
// actions, handles, the member's own post box, and the Posts, Collection and Hype tabs under a tab
// bar that stays pinned below the app bar while the header scrolls away.
Page {
    id: screen
    objectName: "PublicProfileScreen"

    property int userId: 0
    property string username
    readonly property alias profileState: profileState

    PublicProfileScreenState {
        id: profileState
        userId: screen.userId
        username: screen.username
    }

    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }
    // Material's own fields, switches, combo boxes and tabs show their focus too faintly.
    BarFocusMark {
        background: ZentroviaTheme.pageBackground
        round: false
        gap: 2
    }

    header: ToolBar {
        height: ZentroviaTheme.appBarHeight
        background: Rectangle {
            color: ZentroviaTheme.appBarBackground
        }

        ProfileBarButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            tip: qsTr("Retour")
            onClicked: AppNavigator.pop()
        }
        AppLogoTitle {
            anchors.centerIn: parent
            height: 28
        }
        ProfileBarButton {
            objectName: "homeButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "home_outlined"
            tip: qsTr("Accueil Messenger")
            onClicked: AppNavigator.popToRoot()
        }
    }

    BusyIndicator {
        objectName: "profileSpinner"
        anchors.centerIn: parent
        running: profileState.status === LoadState.Loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    ColumnLayout {
        objectName: "failedView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: profileState.status === LoadState.Failed
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock_person_outlined"
            size: 48
            color: ZentroviaTheme.onSurfaceVariant
        }
        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: profileState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.bodyMedium.size
        }
        ProfileActionButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            leftPadding: 20
            rightPadding: 20
            label: qsTr("Réessayer")
            onClicked: profileState.retry()
        }
    }

    // Made once: a reload swaps the spinner in and the body back, and changes only what the new
    // profile changes.
    PublicProfileBody {
        objectName: "profileBody"
        width: screen.availableWidth
        height: screen.availableHeight
        visible: screen.profileState.status === LoadState.Ready
        profileState: screen.profileState
    }
}
