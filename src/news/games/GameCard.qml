import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// One game of the games list: cover, name, release date, the first genres and the article count.
// The whole card is tappable.
Item {
    id: card

    property string gameName
    property string release
    property string coverUrl
    property var genreNames: []
    property string countText

    signal clicked

    implicitHeight: Math.max(cover.height, about.implicitHeight) + 24
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    Keys.onSpacePressed: card.clicked()

    BoxShadow {
        anchors.fill: surface
        radius: 14
        blur: 10
        offsetY: 3
        color: Qt.rgba(0, 0, 0, 0.06)
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 14
        color: tap.pressed ? ZentroviaTheme.surfaceContainerLow : ZentroviaTheme.surface
    }

    Item {
        id: cover
        x: 12
        y: 12
        width: 92
        height: 120

        SiteImage {
            id: coverImage
            objectName: "gameCardCover"
            anchors.fill: parent
            visible: card.coverUrl !== ""
            source: card.coverUrl
            radius: 10
            fallback: Component {
                ImageFallback {
                    objectName: "gameCardBrokenCover"
                    radius: 10
                    icon: "broken_image_outlined"
                }
            }
        }
        ImageFallback {
            objectName: "gameCardPlaceholder"
            anchors.fill: parent
            visible: card.coverUrl === ""
            radius: 10
            icon: "sports_esports"
        }
    }

    Column {
        id: about
        anchors.left: cover.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12

        Text {
            objectName: "gameCardName"
            width: parent.width
            text: card.gameName
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.titleMedium.size
            font.weight: Font.Bold
        }
        Item {
            width: 1
            height: 6
        }
        Text {
            objectName: "gameCardRelease"
            width: parent.width
            visible: card.release !== ""
            text: card.release
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.bodySmall.size
        }
        Item {
            width: 1
            height: 6
            visible: card.genreNames.length > 0
        }
        Flow {
            objectName: "gameCardGenres"
            width: parent.width
            visible: card.genreNames.length > 0
            spacing: 6

            Repeater {
                model: card.genreNames

                CompactChip {
                    required property string modelData
                    text: modelData
                }
            }
        }
        Item {
            width: 1
            height: 8
        }
        Text {
            objectName: "gameCardCount"
            width: parent.width
            text: card.countText
            textFormat: Text.PlainText
            color: ZentroviaTheme.primary
            font.pixelSize: ZentroviaTheme.labelMedium.size
            font.weight: ZentroviaTheme.labelMedium.weight
        }
    }

    TapHandler {
        id: tap
        onTapped: card.clicked()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    Accessible.role: Accessible.Button
    Accessible.name: card.gameName
    Accessible.onPressAction: card.clicked()

    FocusMark {
        cornerRadius: 14
    }
}
