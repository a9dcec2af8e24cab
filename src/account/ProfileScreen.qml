import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// The member's own profile page: banner, name, counts, account details and the account actions. A
// spinner while the member reloads; while no profile can be fetched the sign-in page stands in its
// place, and a successful sign-in turns it back into the profile.
Item {
    id: screen
    objectName: "ProfileScreen"

    readonly property alias profileState: profileState
    readonly property color muted: ZentroviaTheme.onSurfaceVariant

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

    // Ids of this file inside its inline components: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    component DetailTile: RowLayout {
        id: tile

        property string iconName
        property string title
        property string subtitle

        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 16
        AppIcon {
            name: tile.iconName
            size: 24
            color: screen.muted
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyLarge.size
            }
            Text {
                Layout.fillWidth: true
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: screen.muted
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }
    }

    // qmllint enable unqualified

    Page {
        anchors.fill: parent
        visible: profileState.status !== ProfileScreenState.SignIn

        background: Rectangle {
            color: ZentroviaTheme.pageBackground
        }

        header: ToolBar {
            height: ZentroviaTheme.appBarHeight
            background: Rectangle {
                color: ZentroviaTheme.appBarBackground
            }

            ProfileBarButton {
                objectName: "homeButton"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                iconName: "home_outlined"
                tip: qsTr("Accueil Messenger")
                onClicked: {
                    if (AppNavigator.depth > 1)
                        AppNavigator.pop();
                }
            }

            AppLogoTitle {
                anchors.centerIn: parent
                height: 28
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: profileState.status === ProfileScreenState.Profile

                ProfileBarButton {
                    id: mailButton
                    objectName: "messagesButton"
                    iconName: "mail_outlined"
                    tip: qsTr("Messages privés")
                    spokenName: profileState.unreadBadge !== ""
                                ? qsTr("Messages privés, %1 non lus").arg(profileState.unreadBadge) : tip
                    onClicked: profileState.openPrivateMessages()

                    // Over the icon's top right corner, 2 px beyond its edges.
                    Rectangle {
                        objectName: "unreadBadge"
                        visible: profileState.unreadBadge !== ""
                        x: mailButton.contentItem.x + mailButton.contentItem.width + 2 - width
                        y: mailButton.contentItem.y - 2
                        width: Math.max(16, badgeText.implicitWidth + 8)
                        height: 16
                        radius: 8
                        color: ZentroviaTheme.error

                        Text {
                            id: badgeText
                            objectName: "unreadBadgeText"
                            anchors.centerIn: parent
                            text: profileState.unreadBadge
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.onError
                            font.pixelSize: 10
                            font.weight: Font.ExtraBold
                        }
                    }
                }
                ProfileBarButton {
                    objectName: "updateButton"
                    iconName: "system_update"
                    tip: qsTr("Vérifier les mises à jour")
                    onClicked: AppUpdateService.startCheckAndPrompt(screen)
                }
                ProfileBarButton {
                    objectName: "themeButton"
                    iconName: ZentroviaTheme.dark ? "light_mode_outlined" : "dark_mode_outlined"
                    tip: ZentroviaTheme.modeToggleText
                    onClicked: ThemeModeController.toggle()
                }
                ProfileBarButton {
                    objectName: "refreshButton"
                    iconName: "refresh"
                    tip: qsTr("Rafraîchir")
                    spokenName: qsTr("Rafraîchir le profil")
                    onClicked: profileState.reloadUser()
                }
            }
        }

        BusyIndicator {
            objectName: "profileSpinner"
            anchors.centerIn: parent
            running: profileState.status === ProfileScreenState.Loading
            visible: running
            Material.accent: ZentroviaTheme.progressIndicator
        }

        Flickable {
            id: list
            objectName: "profileList"
            anchors.fill: parent
            visible: profileState.status === ProfileScreenState.Profile
            // Always draggable, so that a short page can be pulled to refresh.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: (list.width - width) / 2
                y: 16
                width: Math.min(list.width - 32, 760)
                spacing: 12

                // The banner card.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: banner.implicitHeight
                    radius: 18
                    color: ZentroviaTheme.surface
                    border.width: 1
                    border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                          ZentroviaTheme.outlineVariant.b, 0.4)

                    MemberProfileBannerHeader {
                        id: banner
                        width: parent.width
                        bannerUrl: profileState.bannerUrl
                        avatarUrl: profileState.avatarUrl
                        initials: profileState.initials

                        RowLayout {
                            width: parent.width
                            spacing: 8
                            ColumnLayout {
                                objectName: "profileIdentity"
                                Layout.fillWidth: true
                                spacing: 4
                                // The name and the handle read as one line of the tree.
                                Accessible.role: Accessible.StaticText
                                Accessible.name: profileState.handleLine !== ""
                                                 ? profileState.nameLine + ", " + profileState.handleLine
                                                 : profileState.nameLine
                                Text {
                                    objectName: "profileName"
                                    Accessible.ignored: true
                                    Layout.fillWidth: true
                                    text: profileState.nameLine
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: ZentroviaTheme.onSurface
                                    font.pixelSize: ZentroviaTheme.titleLarge.size
                                    font.weight: Font.ExtraBold
                                }
                                Text {
                                    objectName: "profileHandle"
                                    Layout.fillWidth: true
                                    text: profileState.handleLine
                                    textFormat: Text.PlainText
                                    Accessible.ignored: true
                                    elide: Text.ElideRight
                                    color: screen.muted
                                    font.pixelSize: ZentroviaTheme.bodyMedium.size
                                }
                            }
                            ProfileBarButton {
                                objectName: "editButton"
                                iconName: "edit_outlined"
                                tip: qsTr("Modifier")
                                spokenName: qsTr("Modifier le profil")
                                contentItem: AppIcon {
                                    name: "edit_outlined"
                                    size: 24
                                    color: ZentroviaTheme.onSurface
                                }
                                onClicked: profileState.openEditProfile()
                            }
                        }
                    }
                }

                // The counts card.
                Rectangle {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    implicitHeight: counts.implicitHeight + 32
                    radius: 16
                    color: ZentroviaTheme.surfaceContainerLow

                    Row {
                        id: counts
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        ProfileStatChip {
                            objectName: "followersChip"
                            width: counts.width / 3
                            value: profileState.followers
                            label: qsTr("Abonnés")
                        }
                        ProfileStatChip {
                            objectName: "followingChip"
                            width: counts.width / 3
                            value: profileState.following
                            label: qsTr("Abonnements")
                        }
                        ProfileStatChip {
                            objectName: "friendsChip"
                            width: counts.width / 3
                            value: profileState.friends
                            label: qsTr("Amis")
                        }
                    }
                }

                // The details card.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: details.implicitHeight
                    radius: 16
                    color: ZentroviaTheme.surfaceContainerLow

                    ColumnLayout {
                        id: details
                        width: parent.width
                        spacing: 0
                        DetailTile {
                            objectName: "handleTile"
                            iconName: "person_outline"
                            title: qsTr("Pseudo")
                            subtitle: profileState.handleDetail
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: ZentroviaTheme.outlineVariant
                        }
                        DetailTile {
                            objectName: "emailTile"
                            iconName: "mail_outline"
                            title: qsTr("E-mail")
                            subtitle: profileState.emailDetail
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: ZentroviaTheme.outlineVariant
                        }
                        DetailTile {
                            objectName: "memberIdTile"
                            iconName: "badge_outlined"
                            title: qsTr("ID membre")
                            subtitle: profileState.memberIdDetail
                        }
                    }
                }

                Button {
                    id: publicButton
                    objectName: "publicProfileButton"
                    Layout.alignment: Qt.AlignLeft
                    flat: true
                    padding: 12
                    leftPadding: 16
                    rightPadding: 20
                    onClicked: profileState.openPublicProfile()
                    Accessible.name: qsTr("Voir mon profil public")
                    background: Rectangle {
                        implicitHeight: 44
                        radius: ZentroviaTheme.buttonRadius
                        color: publicButton.hovered ? Qt.darker(ZentroviaTheme.secondaryContainer, 1.05)
                                                    : ZentroviaTheme.secondaryContainer
                    }
                    contentItem: Row {
                        spacing: 8
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "public"
                            size: 20
                            color: ZentroviaTheme.onSecondaryContainer
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Voir mon profil public")
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.onSecondaryContainer
                            font.pixelSize: ZentroviaTheme.labelLarge.size
                            font.weight: Font.DemiBold
                        }
                    }
                }

                Button {
                    id: signOutButton
                    objectName: "signOutButton"
                    Layout.fillWidth: true
                    flat: true
                    enabled: !profileState.signingOut
                    onClicked: profileState.signOut()
                    Accessible.name: qsTr("Se déconnecter")
                    background: Rectangle {
                        implicitHeight: 48
                        radius: ZentroviaTheme.buttonRadius
                        color: signOutButton.hovered ? Qt.rgba(ZentroviaTheme.primary.r, ZentroviaTheme.primary.g,
                                                               ZentroviaTheme.primary.b, 0.06)
                                                     : "transparent"
                        border.width: 1
                        border.color: ZentroviaTheme.outline
                    }
                    contentItem: Item {
                        implicitHeight: 24
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "logout"
                                size: 20
                                color: ZentroviaTheme.primary
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Se déconnecter")
                                textFormat: Text.PlainText
                                color: ZentroviaTheme.primary
                                font.pixelSize: ZentroviaTheme.labelLarge.size
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Astuce : ouvre Modifier pour gérer ton profil complet.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: screen.muted
                    font.pixelSize: ZentroviaTheme.bodySmall.size
                }
            }
        }

        PullToRefresh {
            anchors.fill: list
            visible: list.visible
            flickable: list
            refreshing: false
            onRefreshRequested: profileState.reloadUser()
        }
    }
}
