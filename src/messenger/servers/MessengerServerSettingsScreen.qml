import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A server's settings page, for its owner and admins: the name, the icon and the banner, the
// directory listing, invitations and the members' roles. Pictures and the listing reach the site at
// once; the name with "Enregistrer", which closes the page with the saved record as `pageResult`.
// While anything runs every control is disabled. Every rule lives in MessengerServerSettingsState.
Page {
    id: screen
    objectName: "MessengerServerSettingsScreen"

    property var serverId: 0
    /// The hub's record of the server.
    property messengerServerSettings server
    property string myRole: "member"
    property var pageResult

    readonly property alias settingsState: settings
    readonly property color muted: Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                           ZentroviaTheme.onSurface.b, 0.65)

    MessengerServerSettingsState {
        id: settings
        serverId: screen.serverId
        server: screen.server
        myRole: screen.myRole
        onSaved: record => {
            screen.pageResult = record
            AppNavigator.pop()
        }
    }

    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }

    header: MessengerPageBar {
        title: qsTr("Paramètres du serveur")

        Button {
            objectName: "topSaveButton"
            flat: true
            enabled: !settings.busy
            text: qsTr("Enregistrer")
            font.capitalization: Font.MixedCase
            onClicked: settings.save()
            // No ids inside: the control's deferred contentItem would be built at once.
            contentItem: Item {
                implicitWidth: Math.max(children[0].implicitWidth, 18)
                implicitHeight: children[0].implicitHeight
                Text {
                    anchors.centerIn: parent
                    visible: !settings.saving
                    text: qsTr("Enregistrer")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.appBarForeground
                    opacity: settings.busy ? 0.5 : 1
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                BusyIndicator {
                    objectName: "topSaveProgress"
                    anchors.centerIn: parent
                    visible: settings.saving
                    running: visible
                    width: 18
                    height: 18
                    padding: 0
                    Material.accent: ZentroviaTheme.appBarForeground
                }
            }
        }
    }

    component Heading: Text {
        Layout.fillWidth: true
        Layout.topMargin: 24
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: 16
        font.weight: Font.ExtraBold
    }
    component Hint: Text {
        Layout.fillWidth: true
        Layout.topMargin: 4
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurface
        opacity: 0.65
        font.pixelSize: 13
    }

    BarFocusMark {
        background: ZentroviaTheme.pageBackground
    }

    Flickable {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        KeepFocusInView {
            flickable: scroller
        }

        ColumnLayout {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 16
            width: Math.min(640, scroller.width - 32)
            spacing: 0

            Text {
                objectName: "settingsRole"
                Layout.fillWidth: true
                text: settings.roleLine
                textFormat: Text.PlainText
                color: screen.muted
                font.pixelSize: 12
                font.weight: Font.Medium
            }

            // The name, in an outlined field whose label sits on its border.
            Item {
                Layout.fillWidth: true
                Layout.topMargin: 18
                implicitHeight: nameField.implicitHeight
                TextField {
                    id: nameField
                    objectName: "settingsNameField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    enabled: !settings.busy
                    maximumLength: 120
                    topPadding: 14
                    bottomPadding: 14
                    leftPadding: 14
                    rightPadding: 14
                    text: settings.name
                    Accessible.name: nameLabel.text
                    onTextEdited: settings.name = text
                    onAccepted: settings.save()
                    background: Rectangle {
                        radius: ZentroviaTheme.fieldRadius
                        color: "transparent"
                        border.width: nameField.activeFocus ? ZentroviaTheme.fieldFocusedBorderWidth : 1
                        border.color: nameField.activeFocus ? ZentroviaTheme.textFieldFocusedBorder
                                                            : ZentroviaTheme.textFieldEnabledBorder
                    }
                }
                Rectangle {
                    x: 10
                    y: -height / 2
                    width: nameLabel.implicitWidth + 8
                    height: nameLabel.implicitHeight
                    color: ZentroviaTheme.pageBackground
                    Text {
                        id: nameLabel
                        anchors.centerIn: parent
                        text: qsTr("Nom du serveur")
                        textFormat: Text.PlainText
                        color: nameField.activeFocus ? ZentroviaTheme.textFieldFocusedBorder : screen.muted
                        font.pixelSize: 12
                    }
                }
            }

            Heading {
                text: qsTr("Icône")
            }
            Hint {
                text: qsTr("Affichée dans le rail à la place des initiales.")
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                spacing: 16

                Rectangle {
                    id: initialDisc
                    objectName: "iconPreview"
                    Layout.preferredWidth: 72
                    Layout.preferredHeight: 72
                    Layout.alignment: Qt.AlignTop
                    radius: 36
                    color: "#FC5F20"
                    Text {
                        objectName: "iconInitial"
                        anchors.centerIn: parent
                        visible: !iconPicture.ready
                        text: settings.iconInitial
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                        font.pixelSize: 28
                        font.weight: Font.ExtraBold
                    }
                    SiteImage {
                        id: iconPicture
                        anchors.fill: parent
                        radius: 36
                        source: settings.iconUrl
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    SettingsButton {
                        objectName: "changeIconButton"
                        Layout.fillWidth: true
                        enabled: !settings.busy
                        look: "tonal"
                        iconName: "upload"
                        working: settings.uploadingIcon
                        text: qsTr("Changer l’icône")
                        onClicked: settings.pickAndUpload("icon")
                    }
                    SettingsButton {
                        objectName: "clearIconButton"
                        Layout.fillWidth: true
                        visible: settings.iconUrl !== ""
                        enabled: !settings.busy
                        look: "text"
                        text: qsTr("Retirer l’icône")
                        onClicked: settings.clearMedia("icon")
                    }
                }
            }

            Heading {
                text: qsTr("Bannière")
            }
            Hint {
                text: qsTr("Affichée en haut du serveur, au-dessus de la liste des salons.")
            }
            SiteImage {
                objectName: "bannerPreview"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.preferredHeight: width * 7 / 16
                radius: 12
                source: settings.bannerUrl
                fallback: bannerPlaceholder
            }
            SettingsButton {
                objectName: "changeBannerButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                enabled: !settings.busy
                look: "tonal"
                iconName: "image"
                working: settings.uploadingBanner
                text: qsTr("Changer la bannière")
                onClicked: settings.pickAndUpload("banner")
            }
            SettingsButton {
                objectName: "clearBannerButton"
                Layout.fillWidth: true
                visible: settings.bannerUrl !== ""
                enabled: !settings.busy
                look: "text"
                text: qsTr("Retirer la bannière")
                onClicked: settings.clearMedia("banner")
            }

            Heading {
                text: qsTr("Annuaire")
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Listé dans l’annuaire")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: 15
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Visible pour tous les utilisateurs Zentrovia. Ils pourront rejoindre sans invitation.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: screen.muted
                        font.pixelSize: 13
                    }
                }
                // Shows the state's value: a flip asks the state, which shows the new value at once.
                PlainSwitch {
                    objectName: "listedSwitch"
                    enabled: !settings.busy
                    checkable: false
                    checked: settings.isPublic
                    onClicked: settings.setListed(!settings.isPublic)
                    Accessible.name: qsTr("Listé dans l’annuaire")
                    // Not checkable for the toolkit (the state decides), yet a switch for the reader.
                    Accessible.role: Accessible.CheckBox
                    Accessible.checkable: true
                    Accessible.checked: settings.isPublic
                }
            }

            Heading {
                text: qsTr("Invitations")
            }
            Hint {
                text: qsTr("Générez un lien à partager pour inviter des amis sur ce serveur.")
            }
            SettingsButton {
                objectName: "createInviteButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                enabled: !settings.busy
                look: "filled"
                iconName: "person_add"
                text: qsTr("Créer un lien d’invitation")
                onClicked: settings.createInvite()
            }

            Heading {
                text: qsTr("Rôles & membres")
            }
            Hint {
                text: qsTr("Promouvez des membres administrateurs, rétrogradez ou expulsez-les.")
            }
            SettingsButton {
                objectName: "manageRolesButton"
                Layout.fillWidth: true
                Layout.topMargin: 12
                enabled: !settings.busy
                look: "tonal"
                iconName: "manage_accounts"
                text: qsTr("Gérer les rôles")
                onClicked: settings.manageRoles()
            }

            SettingsButton {
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.topMargin: 32
                enabled: !settings.busy
                look: "filled"
                text: qsTr("Enregistrer les modifications")
                onClicked: settings.save()
            }
        }
    }

    Component {
        id: bannerPlaceholder
        Rectangle {
            objectName: "bannerPlaceholder"
            radius: 12
            color: "#442127"
            AppIcon {
                anchors.centerIn: parent
                name: "image"
                size: 40
                color: "#F7F9FC"
                opacity: 0.55
            }
        }
    }
}
