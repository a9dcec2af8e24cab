import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The top of a game's page: the cover (or a gradient with a gamepad) under a shade, the name, the
// release date and the PEGI badge.
Item {
    id: hero

    property string name
    property string releaseLine
    property string imageUrl
    property bool hasPegi
    property string pegiLabel
    property string pegiImage

    implicitHeight: 260

    // The placeholder stands under the picture: it shows without address and when the load fails.
    Rectangle {
        objectName: "gameHeroPlaceholder"
        anchors.fill: parent
        visible: !cover.ready
        radius: 16
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: ZentroviaTheme.primaryContainer
            }
            GradientStop {
                position: 1
                color: ZentroviaTheme.surfaceContainerHighest
            }
        }

        AppIcon {
            anchors.centerIn: parent
            name: "sports_esports_rounded"
            size: 72
            color: ZentroviaTheme.onPrimaryContainer
            opacity: 0.35
        }
    }
    SiteImage {
        id: cover
        objectName: "gameHeroImage"
        anchors.fill: parent
        radius: 16
        source: hero.imageUrl
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(0, 0, 0, 0.10)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(0, 0, 0, 0.72)
            }
        }
    }

    Item {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        height: Math.max(texts.implicitHeight, badge.visible ? badge.height : 0)

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: badge.visible ? badge.left : parent.right
            anchors.rightMargin: badge.visible ? 12 : 0
            anchors.bottom: parent.bottom
            spacing: 6

            Text {
                objectName: "gameHeroName"
                width: parent.width
                text: hero.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.54)
                font.pixelSize: ZentroviaTheme.headlineSmall.size
                font.weight: 800
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.15
            }
            Text {
                objectName: "gameHeroRelease"
                width: parent.width
                visible: hero.releaseLine !== ""
                text: hero.releaseLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.92)
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.54)
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }
        PegiBadge {
            id: badge
            objectName: "gamePegiBadge"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: hero.hasPegi
            label: hero.pegiLabel
            imageUrl: hero.pegiImage
        }
    }
}
