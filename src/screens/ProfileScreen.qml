import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Screens

// The member's own profile page; while no profile can be fetched the sign-in page stands in its place.
Item {
    id: screen
    objectName: "ProfileScreen"

    ProfileScreenState {
        id: profileState
    }

    // The sign-in page exists only while it is shown, so it asks the site for its providers then.
    Loader {
        id: signInLoader
        anchors.fill: parent
        active: profileState.status === ProfileScreenState.SignIn
        sourceComponent: Component {
            LoginScreen {}
        }
    }
    Connections {
        target: signInLoader.item
        ignoreUnknownSignals: true
        function onLoginSuccess() {
            profileState.onLoginSuccess();
        }
    }

    AppPage {
        anchors.fill: parent
        visible: profileState.status === ProfileScreenState.Loading

        BusyIndicator {
            anchors.centerIn: parent
            Material.accent: ZentroviaTheme.progressIndicator
        }
    }

    AppPage {
        anchors.fill: parent
        visible: profileState.status === ProfileScreenState.Profile

        ColumnLayout {
            anchors.centerIn: parent
            spacing: 8

            AvatarCircle {
                Layout.alignment: Qt.AlignHCenter
                size: 72
                name: MemberSession.displayName
                source: MemberSession.avatarUrl
            }
            Label {
                objectName: "profileName"
                Layout.alignment: Qt.AlignHCenter
                text: MemberSession.displayName
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: 22
                font.weight: Font.Black
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: MemberSession.username !== ""
                text: "@" + MemberSession.username
                textFormat: Text.PlainText
                color: ZentroviaTheme.primary
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: MemberSession.email !== ""
                text: MemberSession.email
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.7
            }
        }
    }
}
