import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The hero of a post: its picture across the top of the card (the card's top corners rounded on the
// picture itself), darkened towards the bottom, the category chip and the title over it.
Item {
    id: hero

    property string source
    property string category
    property string title
    property real titleSize: 22

    SiteImage {
        objectName: "articleHeroImage"
        anchors.fill: parent
        source: hero.source
        cover: true
        topRadius: 24
        fallback: Item {
            objectName: "articleHeroFallback"
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height + 24
                radius: 24
                color: ZentroviaTheme.surfaceContainerHighest
            }
        }
    }

    // The shade: a rectangle rounded like the card, its bottom corners cut off below the hero.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 24
            radius: 24
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "#33000000"
                }
                GradientStop {
                    position: hero.height / (hero.height + 24)
                    color: "#EE0B1220"
                }
            }
        }
    }

    Rectangle {
        objectName: "articleHeroChip"
        visible: hero.category !== ""
        x: 18
        y: 18
        width: chipLabel.implicitWidth + 20
        height: chipLabel.implicitHeight + 10
        radius: 6
        // The brand orange's deep shade: white reads on it at 6.2:1 (3.1:1 on the orange itself).
        color: "#AD3A0E"

        Text {
            id: chipLabel
            anchors.centerIn: parent
            text: hero.category
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11
            font.weight: 800
        }
    }

    Text {
        id: heroTitle
        objectName: "articleHeroTitle"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 22
        text: hero.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "white"
        font.pixelSize: hero.titleSize
        font.weight: 900
        font.letterSpacing: -0.4
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.15
        Accessible.role: Accessible.Heading

        TextShade {
            label: heroTitle
            blur: 24
            color: Qt.rgba(0, 0, 0, 0.3)
        }
    }
}
