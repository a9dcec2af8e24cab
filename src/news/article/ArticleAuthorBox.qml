import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// About the author, at the foot of a post: the author's picture (or initial) and name.
Rectangle {
    id: box

    property string name
    property string avatarUrl

    implicitHeight: Math.max(avatar.height, about.implicitHeight) + 32
    radius: 14
    color: ZentroviaTheme.surfaceContainerLow
    border.width: 1
    border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                          ZentroviaTheme.outlineVariant.b, 0.5)

    Item {
        id: avatar
        x: 16
        y: 16
        width: 72
        height: 72

        Rectangle {
            id: initialDisc
            objectName: "authorFallback"
            anchors.fill: parent
            visible: !picture.ready
            radius: 12
            color: Qt.rgba(252 / 255, 95 / 255, 32 / 255, 0.16)

            Text {
                anchors.centerIn: parent
                text: SiteText.initialOf(box.name)
                textFormat: Text.PlainText
                color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                font.pixelSize: 28
                font.weight: 900
            }
        }
        SiteImage {
            id: picture
            anchors.fill: parent
            radius: 12
            source: box.avatarUrl
        }
    }

    Column {
        id: about
        anchors.left: avatar.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 16
        spacing: 4

        Text {
            text: qsTr("À propos de l’auteur")
            textFormat: Text.PlainText
            color: ZentroviaTheme.primary
            font.pixelSize: ZentroviaTheme.labelMedium.size
            font.weight: 800
            font.letterSpacing: 0.3
        }
        Text {
            objectName: "authorName"
            width: parent.width
            text: box.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.titleMedium.size
            font.weight: 900
        }
        Text {
            width: parent.width
            text: qsTr("Rédacteur passionné de jeux vidéo et de culture geek.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.bodyMedium.size
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.45
        }
    }
}
