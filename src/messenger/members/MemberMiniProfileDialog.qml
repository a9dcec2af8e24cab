import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A member's mini-profile card, opened from C++ (showMemberMiniProfile): banner, avatar with presence
// dot, role badge, name, login, presence, about text, and the buttons "Message" (not on one's own
// card) and "Voir le profil" / "Mon profil". It opens with what the caller knows and refines itself
// once from the site. The dialog's value is the card's answer for the button pressed.
Popup {
    id: dialog
    objectName: "memberMiniProfile"

    property DialogRequest request
    property var userId: 0
    property string displayName
    property string avatarUrl
    property string status
    property string username
    property string role

    readonly property alias card: card
    readonly property color cardColor: ZentroviaTheme.dark ? "#232428" : ZentroviaTheme.surface
    readonly property color brandOrange: ZentroviaTheme.primary

    function answer(action) {
        if (request)
            request.finish(card.answer(action))
        close()
    }

    MemberMiniProfileCard {
        id: card
    }
    Component.onCompleted: card.open(dialog.userId, dialog.displayName, dialog.avatarUrl, dialog.status,
                                     dialog.username, dialog.role)

    anchors.centerIn: parent
    modal: true
    focus: true
    Overlay.modal: ModalScrim {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(340, (parent ? parent.width : 396) - 56)
    background: Item {}
    contentHeight: cardArea.implicitHeight

    // The card is the popup's child, not its contentItem: ids inside a deferred contentItem would be
    // built at once.
    Item {
        id: cardArea
        width: parent.width
        height: parent.height
        implicitHeight: body.y + body.implicitHeight + 16

        BoxShadow {
            anchors.fill: parent
            radius: 12
            blur: 24
            offsetY: 6
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: dialog.cardColor
        }

        // The banner, its top corners rounded with the card's.
        Rectangle {
            id: banner
            objectName: "miniProfileBanner"
            width: parent.width
            height: 72
            radius: 12
            color: ZentroviaTheme.dark ? "#442127" : Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.85)
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 12
                color: parent.color
            }
            SiteImage {
                objectName: "miniProfileBannerImage"
                anchors.fill: parent
                topRadius: 12
                bottomRadius: 0
                source: card.bannerUrl
            }
        }

        Item {
            id: avatarRow
            x: 16
            y: banner.height - 28
            width: parent.width - 32
            height: 80

            Rectangle {
                id: ring
                width: 80
                height: 80
                radius: 40
                color: dialog.cardColor

                Rectangle {
                    id: initialDisc
                    anchors.centerIn: parent
                    width: 72
                    height: 72
                    radius: 36
                    color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.35)
                    visible: !avatarPicture.ready
                    Text {
                        objectName: "miniProfileInitial"
                        anchors.centerIn: parent
                        text: card.initial
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                        font.pixelSize: 28
                        font.weight: Font.ExtraBold
                    }
                }
                SiteImage {
                    id: avatarPicture
                    anchors.centerIn: parent
                    width: 72
                    height: 72
                    radius: 36
                    source: card.avatarUrl
                }
                PresenceDot {
                    objectName: "miniProfileDot"
                    x: ring.width - width - 4
                    y: ring.height - height - 4
                    status: card.status
                    ringColor: dialog.cardColor
                    dotSize: MemberPresence.miniProfileAvatarDot
                }
            }

            Rectangle {
                objectName: "miniProfileRoleBadge"
                visible: card.roleBadge !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 8
                radius: 6
                color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.18)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.roleBadge
                    textFormat: Text.PlainText
                    color: dialog.brandOrange
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
        }

        ColumnLayout {
            id: body
            x: 16
            // Below the avatar row as laid out (before its 28 px lift), lifted 16 px.
            y: banner.height + avatarRow.height - 16
            width: parent.width - 32
            spacing: 0

            Text {
                objectName: "miniProfileName"
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.15
                color: ZentroviaTheme.onSurface
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }
            Text {
                objectName: "miniProfileLogin"
                visible: card.login !== ""
                Layout.fillWidth: true
                text: "@" + card.login
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                opacity: 0.6
                font.pixelSize: 13
            }
            RowLayout {
                Layout.topMargin: 8
                spacing: 8
                PresenceDot {
                    status: card.status
                    ringColor: dialog.cardColor
                    dotSize: MemberPresence.miniProfileStatusLineDot
                }
                Text {
                    objectName: "miniProfileStatus"
                    text: card.statusLabel
                    textFormat: Text.PlainText
                    color: MemberPresence.textColor(card.statusColor, dialog.cardColor)
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text {
                objectName: "miniProfileAbout"
                visible: card.about !== ""
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: card.about
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                lineHeight: 1.35
                color: Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g, ZentroviaTheme.onSurface.b,
                               0.88)
                font.pixelSize: 13
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 8
                RaisedButton {
                    objectName: "miniProfileMessage"
                    visible: !card.isSelf
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Message")
                    font.capitalization: Font.MixedCase
                    Material.background: ZentroviaTheme.secondaryContainer
                    Material.foreground: ZentroviaTheme.onSecondaryContainer
                    onClicked: dialog.answer("message")
                }
                RaisedButton {
                    objectName: "miniProfileProfile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: card.isSelf ? qsTr("Mon profil") : qsTr("Voir le profil") // own text
                    font.capitalization: Font.MixedCase
                    Material.background: dialog.brandOrange
                    Material.foreground: ZentroviaTheme.onPrimary
                    onClicked: dialog.answer("profile")
                }
            }
        }
    }
}
