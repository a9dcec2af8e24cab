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
    // A diagonal gradient, top left to bottom right (Qt Quick's own gradients run along an axis).
    Canvas {
        id: placeholder
        objectName: "gameHeroPlaceholder"
        anchors.fill: parent
        visible: !cover.ready

        property color from: ZentroviaTheme.primaryContainer
        property color to: ZentroviaTheme.surfaceContainerHighest

        onFromChanged: requestPaint()
        onToChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const fill = ctx.createLinearGradient(0, 0, width, height)
            fill.addColorStop(0, placeholder.from)
            fill.addColorStop(1, placeholder.to)
            ctx.fillStyle = fill
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, 16, 16)
            ctx.fill()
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
                id: heroName
                objectName: "gameHeroName"
                width: parent.width
                text: hero.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: ZentroviaTheme.headlineSmall.size
                font.weight: 800
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.15

                TextShade {
                    label: heroName
                    blur: 16
                    color: Qt.rgba(0, 0, 0, 0.3)
                }
            }
            Text {
                id: heroRelease
                objectName: "gameHeroRelease"
                width: parent.width
                visible: hero.releaseLine !== ""
                text: hero.releaseLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.92)
                font.pixelSize: ZentroviaTheme.bodyMedium.size

                TextShade {
                    label: heroRelease
                    blur: 12
                    color: Qt.rgba(0, 0, 0, 0.3)
                }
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
