import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme

// One of the latest reader reviews on a game's page: title and rating, author, excerpt. Not
// tappable; 10 px stand below it.
Item {
    id: review

    property string title
    property string ratingText
    property string author
    property string excerpt

    implicitHeight: box.height + 10

    Rectangle {
        id: box
        width: parent.width
        height: content.implicitHeight + 20
        radius: 10
        color: Qt.rgba(ZentroviaTheme.surfaceContainerHighest.r, ZentroviaTheme.surfaceContainerHighest.g,
                       ZentroviaTheme.surfaceContainerHighest.b, 0.6)

        Column {
            id: content
            x: 10
            y: 10
            width: parent.width - 20

            RowLayout {
                width: parent.width
                spacing: 8

                Text {
                    objectName: "latestReviewTitle"
                    Layout.fillWidth: true
                    text: review.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleSmall.size
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "latestReviewRating"
                    visible: review.ratingText !== ""
                    text: review.ratingText
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.labelLarge.size
                    font.weight: 800
                }
            }
            Text {
                objectName: "latestReviewAuthor"
                width: parent.width
                visible: review.author !== ""
                topPadding: 2
                text: qsTr("par %1").arg(review.author)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.labelMedium.size
                font.weight: ZentroviaTheme.labelMedium.weight
            }
            Text {
                objectName: "latestReviewExcerpt"
                width: parent.width
                visible: review.excerpt !== ""
                topPadding: 6
                text: review.excerpt
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }
    }
}
