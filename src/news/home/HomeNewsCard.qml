import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The compact card of one article (home news grid, latest news): the thumbnail on the left, then the
// date, the comment count and the title. 78 px high, as wide as it is given.
Item {
    id: card

    property string title
    property string imageUrl
    property string dateText
    /// -1 when the site sends no count: none is shown.
    property int commentCount: -1
    readonly property color surfaceColor: ZentroviaTheme.dark ? "#442127" : ZentroviaTheme.surface

    signal clicked

    objectName: "homeNewsCard"
    implicitHeight: 78
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: clicked()
    /// A card of a grid is a stop of its own; a list's rows share the list's one stop.
    property bool tabStop: true
    activeFocusOnTab: tabStop
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()
    Keys.onSpacePressed: card.clicked()

    FocusMark {
        cornerRadius: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: card.surfaceColor
    }

    Item {
        anchors.fill: parent

        SiteImage {
            id: thumbnail
            objectName: "newsCardThumbnail"
            // 12 px wider than shown, so that only its left corners are rounded: the strip beyond
            // 78 px is covered in the card's colour.
            x: 0
            width: 78 + 12
            height: parent.height
            source: card.imageUrl
            cover: true
            radius: 12
            fallback: Component {
                Rectangle {
                    radius: 12
                    color: ZentroviaTheme.surfaceContainerHighest
                }
            }
        }
        Rectangle {
            x: 78
            width: 12
            height: parent.height
            color: card.surfaceColor
        }

        Column {
            x: 78 + 8
            y: 7
            width: parent.width - x - 8
            height: parent.height - 14
            spacing: 4

            Row {
                width: parent.width
                spacing: 0

                Text {
                    objectName: "newsCardDate"
                    width: parent.width - bubble.width - 2 - count.width
                    text: card.dateText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZentroviaTheme.primary
                    font.pixelSize: 11
                    font.weight: 800
                }
                AppIcon {
                    id: bubble
                    name: "chat_bubble_outline"
                    visible: card.commentCount >= 0
                    size: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: ZentroviaTheme.onSurfaceVariant
                }
                Item {
                    visible: card.commentCount >= 0
                    width: 2
                    height: 1
                }
                Text {
                    id: count
                    objectName: "newsCardComments"
                    visible: card.commentCount >= 0
                    text: String(card.commentCount)
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }

            Text {
                objectName: "newsCardTitle"
                width: parent.width
                height: parent.height - y
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 3
                color: ZentroviaTheme.onSurface
                font.pixelSize: 13
                font.weight: 800
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.15
            }
        }
    }

    // The press and hover feedback over the whole card.
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ZentroviaTheme.onSurface
        opacity: tap.pressed ? 0.10 : tap.containsMouse ? 0.04 : 0
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
