import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// One reader review of the list: title and rating, author and day, the whole text. Not tappable;
// 10 px stand below it.
Item {
    id: card

    property string reviewTitle
    property string rating
    property string bylineText
    property string body

    implicitHeight: surface.height + 10

    BoxShadow {
        anchors.fill: surface
        radius: 12
        blur: 2
        offsetY: 1
        color: Qt.rgba(0, 0, 0, ZentroviaTheme.dark ? 0.3 : 0.15)
    }
    Rectangle {
        id: surface
        width: parent.width
        height: content.implicitHeight + 24
        radius: 12
        color: ZentroviaTheme.cardColor

        Column {
            id: content
            x: 12
            y: 12
            width: parent.width - 24

            RowLayout {
                width: parent.width
                spacing: 8

                Text {
                    objectName: "reviewCardTitle"
                    Layout.fillWidth: true
                    text: card.reviewTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleMedium.size
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "reviewCardRating"
                    Layout.alignment: Qt.AlignTop
                    visible: card.rating !== ""
                    text: card.rating
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.labelLarge.size
                    font.weight: 800
                }
            }
            Text {
                objectName: "reviewCardByline"
                width: parent.width
                visible: card.bylineText !== ""
                topPadding: 2
                text: card.bylineText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.labelMedium.size
                font.weight: ZentroviaTheme.labelMedium.weight
            }
            Text {
                objectName: "reviewCardText"
                width: parent.width
                visible: card.body !== ""
                topPadding: 8
                text: card.body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }
    }
}
