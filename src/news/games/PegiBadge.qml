import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The PEGI rating as the site gives it: its picture, or its label when the picture failed (a shield
// when it has no label either). Nothing depends on the age class. The card is white in both modes,
// so its texts keep the light scheme's colours.
Item {
    id: badge

    property string label
    property string imageUrl

    width: content.implicitWidth + 20
    height: content.implicitHeight + 16

    BoxShadow {
        anchors.fill: parent
        radius: 12
        blur: 12
        offsetY: 3
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "white"
    }

    Column {
        id: content
        x: 10
        y: 8
        spacing: 4

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "PEGI" // own text
            textFormat: Text.PlainText
            color: "#111827"
            font.pixelSize: ZentroviaTheme.labelSmall.size
            font.weight: 700
            font.letterSpacing: 0.5
        }
        Item {
            objectName: "pegiImageBox"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: badge.imageUrl !== ""
            // A rating written out in place of its picture ("PEGI 16") is wider than the picture. The
            // width follows the failure alone: a picture's loading depends on its box, so a width that
            // followed the loading would feed back into it.
            width: showsLabel ? Math.max(56, fallbackLabel.implicitWidth) : 56
            readonly property bool showsLabel: picture.failed && badge.label !== ""
            height: 56

            SiteImage {
                id: picture
                objectName: "pegiImage"
                anchors.fill: parent
                cover: false
                source: badge.imageUrl
            }
            Text {
                id: fallbackLabel
                objectName: "pegiImageFallbackLabel"
                anchors.centerIn: parent
                visible: parent.showsLabel
                text: badge.label
                textFormat: Text.PlainText
                color: "#111827"
                font.pixelSize: ZentroviaTheme.titleLarge.size
                font.weight: 900
            }
            AppIcon {
                objectName: "pegiShield"
                anchors.centerIn: parent
                visible: picture.failed && badge.label === ""
                name: "shield_outlined"
                size: 40
                color: "#B3261E"
            }
        }
        Text {
            objectName: "pegiLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: badge.imageUrl === "" && badge.label !== ""
            topPadding: 4
            bottomPadding: 4
            text: badge.label
            textFormat: Text.PlainText
            color: "#111827"
            font.pixelSize: ZentroviaTheme.headlineSmall.size
            font.weight: 900
        }
    }
}
