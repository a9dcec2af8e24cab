import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The head of a review: its picture (with the score circle over it) and a navy panel with the
// "CRITIQUE" chip, the title, the excerpt and the date, in the review panels' box.
DecoratedBox {
    id: header

    property string title
    property string excerpt
    property string imageUrl
    property reviewLayout review

    readonly property bool hasImage: imageUrl !== ""

    decoration: ZentroviaReviewTheme.critiquesInnerBox()
    implicitHeight: column.height

    Column {
        id: column
        width: parent.width

        // A picture that cannot load leaves its band empty.
        Item {
            visible: header.hasImage
            width: parent.width
            height: 220

            SiteImage {
                objectName: "reviewHeaderImage"
                anchors.fill: parent
                source: header.imageUrl
                cover: true
                topRadius: header.decoration.radius
            }
            ZentroviaReviewScoreCircle {
                objectName: "reviewHeaderCircle"
                visible: header.review.hasRating
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                size: 48
                score: header.review.rating
            }
        }

        Item {
            width: parent.width
            height: panel.height + 16 + 18

            Rectangle {
                anchors.fill: parent
                radius: header.decoration.radius
                color: ZentroviaReviewTheme.panelColor
            }
            // Square top where the picture stands above the panel.
            Rectangle {
                visible: header.hasImage
                width: parent.width
                height: header.decoration.radius
                color: ZentroviaReviewTheme.panelColor
            }

            Column {
                id: panel
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10

                ZentroviaReviewScoreCircle {
                    objectName: "reviewPanelCircle"
                    visible: !header.hasImage && header.review.hasRating
                    anchors.right: parent.right
                    size: 48
                    score: header.review.rating
                }
                Rectangle {
                    width: chipLabel.implicitWidth + 16
                    height: chipLabel.implicitHeight + 8
                    radius: 6
                    color: ZentroviaReviewTheme.labelChipFill

                    Text {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: qsTr("CRITIQUE")
                        textFormat: Text.PlainText
                        color: ZentroviaReviewTheme.labelAccent
                        font.pixelSize: 11
                        font.weight: 900
                        font.letterSpacing: 0.6
                    }
                }
                ReviewText {
                    objectName: "reviewTitle"
                    width: parent.width
                    text: header.title
                    textStyle: ZentroviaReviewTheme.cardTitle()
                    font.pixelSize: 22
                    lineHeightFactor: 1.2
                    Accessible.role: Accessible.Heading
                }
                ReviewText {
                    objectName: "reviewExcerpt"
                    visible: text !== ""
                    width: parent.width
                    text: header.excerpt
                    textStyle: ZentroviaReviewTheme.mutedText
                    lineHeightFactor: 1.4
                }
                ReviewText {
                    objectName: "reviewDate"
                    width: parent.width
                    text: header.review.headerDate
                    textStyle: ZentroviaReviewTheme.metaText
                }
            }
        }
    }
}
