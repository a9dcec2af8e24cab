import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The open server's banner: its picture (or a diagonal gradient), a shade that keeps the white title
// readable, the title on two lines at most, and the server's actions.
Item {
    id: banner
    objectName: "serverBanner"

    property string title
    property string bannerUrl
    property bool canManage: false
    property bool compact: false

    signal invite
    signal members
    signal settings
    signal refresh

    implicitHeight: bannerUrl !== "" ? (compact ? 96 : 118) : (compact ? 56 : 72)
    clip: true

    // Without a picture: from the dark red-brown to the brand orange at 85 %, corner to corner.
    Rectangle {
        anchors.centerIn: parent
        visible: banner.bannerUrl === ""
        width: Math.hypot(parent.width, parent.height)
        height: width
        rotation: -45 + Math.atan2(parent.height, parent.width) * 180 / Math.PI
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#442127" }
            GradientStop { position: 1; color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.85) }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: banner.bannerUrl !== ""
        color: ZentroviaTheme.surfaceContainerHigh
    }
    SiteImage {
        objectName: "bannerPicture"
        anchors.fill: parent
        visible: banner.bannerUrl !== "" && ready
        source: banner.bannerUrl
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.05) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
        }
    }

    component BannerButton: ToolButton {
        id: bannerButton
        property string iconName
        property string tip
        readonly property bool marksOwnFocus: true
        implicitWidth: 32
        implicitHeight: 32
        padding: 0
        Accessible.name: tip
        contentItem: AppIcon {
            name: bannerButton.iconName
            size: 20
            color: "#FFFFFF"
        }
        PlainToolTip {
            text: bannerButton.tip
        }
        // White, as the glyphs are, over the banner's shade.
        FocusMark {
            shown: bannerButton.visualFocus
            border.color: "#FFFFFF"
            radius: width / 2
            gap: 0
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        anchors.bottomMargin: 6
        spacing: 0

        Text {
            objectName: "serverTitle"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: 4
            text: banner.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
            color: "#FFFFFF"
            font.pixelSize: banner.compact ? 15 : 16
            font.weight: Font.ExtraBold
        }
        BannerButton {
            objectName: "bannerInvite"
            iconName: "person_add"
            tip: qsTr("Inviter des amis")
            onClicked: banner.invite()
        }
        BannerButton {
            objectName: "bannerMembers"
            visible: banner.compact
            iconName: "group"
            tip: qsTr("Membres")
            onClicked: banner.members()
        }
        BannerButton {
            objectName: "bannerSettings"
            visible: banner.canManage
            iconName: "settings"
            tip: qsTr("Paramètres du serveur")
            onClicked: banner.settings()
        }
        BannerButton {
            objectName: "bannerRefresh"
            iconName: "refresh"
            tip: qsTr("Actualiser")
            Accessible.name: qsTr("Actualiser le serveur")
            onClicked: banner.refresh()
        }
    }
}
