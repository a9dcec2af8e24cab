import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The member's bar at the foot of the channel sidebar and under the directory and private messages:
// the avatar with its presence dot, the name and the status (or "Se connecter"), and while signed in
// the status and profile buttons.
Rectangle {
    id: bar
    objectName: "memberStatusBar"

    property string displayName
    property string avatarUrl
    property bool signedIn: false
    /// The status shown: the member's own presence key, "offline" while signed out.
    property string status: "offline"
    /// Whether the sign-in entry takes the first focus (once the member is known to be signed out).
    property bool offerSignIn: false

    signal pickStatus
    signal openAccount
    signal editProfile

    readonly property string shownName: displayName !== "" ? displayName : "Membre"

    implicitHeight: 56
    color: ZentroviaTheme.surfaceContainerHighest

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 6
        spacing: 10

        Item {
            objectName: "statusAvatar"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: bar.signedIn ? qsTr("Changer le statut") : qsTr("Se connecter")
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Accessible.onPressAction: pressed()
            Keys.onReturnPressed: pressed()
            Keys.onEnterPressed: pressed()
            Keys.onSpacePressed: pressed()

            function pressed() {
                bar.signedIn ? bar.pickStatus() : bar.openAccount();
            }

            FocusMark {
                background: bar.color
                radius: width / 2
            }

            AvatarCircle {
                anchors.fill: parent
                size: 32
                name: bar.shownName
                source: bar.avatarUrl
            }
            PresenceDot {
                objectName: "statusDot"
                visible: bar.signedIn
                x: parent.width - width + 1
                y: parent.height - height + 1
                status: bar.status
                ringColor: bar.color
                dotSize: MemberPresence.memberBarDot
            }
            TapHandler {
                onTapped: bar.signedIn ? bar.pickStatus() : bar.openAccount()
            }
        }

        // The name and the status: one button that opens the account.
        Item {
            id: nameBlock
            objectName: "statusNameBlock"
            Layout.fillWidth: true
            implicitHeight: nameColumn.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: bar.signedIn ? qsTr("Ouvrir le compte de %1, %2").arg(bar.shownName).arg(statusLine.text)
                                          : qsTr("Se connecter")
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Accessible.onPressAction: bar.openAccount()
            Keys.onReturnPressed: bar.openAccount()
            Keys.onEnterPressed: bar.openAccount()
            Keys.onSpacePressed: bar.openAccount()

            ColumnLayout {
                id: nameColumn
                anchors.fill: parent
                spacing: 0
                Text {
                    objectName: "statusName"
                    Layout.fillWidth: true
                    text: bar.shownName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: 13
                    font.weight: Font.ExtraBold
                }
                Text {
                    id: statusLine
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: bar.signedIn ? MemberPresence.label(bar.status) : qsTr("Se connecter")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: bar.signedIn ? MemberPresence.textColor(MemberPresence.color(bar.status), bar.color)
                                         : ZentroviaTheme.primary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            TapHandler {
                onTapped: bar.openAccount()
            }
            FocusMark {
                background: bar.color
                radius: 4
                gap: 2
            }
            FirstFocus {
                when: bar.offerSignIn && !bar.signedIn && nameBlock.visible
            }
        }

        ToolButton {
            objectName: "statusButton"
            visible: bar.signedIn
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            onClicked: bar.pickStatus()
            Accessible.name: qsTr("Changer le statut")
            contentItem: AppIcon {
                name: MemberPresence.icon(bar.status)
                size: 18
                color: MemberPresence.color(bar.status)
            }
            PlainToolTip {
                text: qsTr("Changer le statut")
            }
        }
        ToolButton {
            objectName: "editProfileButton"
            visible: bar.signedIn
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            onClicked: bar.editProfile()
            Accessible.name: qsTr("Modifier le profil")
            contentItem: AppIcon {
                name: "settings"
                size: 20
                color: ZentroviaTheme.onSurface
            }
            PlainToolTip {
                text: qsTr("Modifier le profil")
            }
        }
    }
}
