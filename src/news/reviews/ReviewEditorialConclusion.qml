import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// The editors' verdict: the score circle, the verdict badge and the verdict's text, in the review
// panels' box. The page shows it only when there is a rating or a text.
DecoratedBox {
    id: conclusion

    property reviewLayout review

    decoration: ZentroviaReviewTheme.critiquesInnerBox()
    implicitHeight: content.height + 28

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        ReviewText {
            width: parent.width
            text: qsTr("NOTE DE LA RÉDACTION")
            textStyle: ZentroviaReviewTheme.sectionLabel
            font.pixelSize: 12
            font.letterSpacing: 2.0
            Accessible.role: Accessible.Heading
        }

        Row {
            width: parent.width
            spacing: 14

            ZentroviaReviewScoreCircle {
                objectName: "conclusionCircle"
                visible: conclusion.review.hasRating
                size: 80
                score: conclusion.review.rating
            }
            Column {
                width: parent.width - (conclusion.review.hasRating ? 80 + parent.spacing : 0)
                spacing: 10

                ReviewBadgeLabel {
                    objectName: "conclusionBadge"
                    visible: conclusion.review.hasRating
                    text: conclusion.review.badgeText
                    color: conclusion.review.badgeFill
                    textColor: conclusion.review.badgeTextColor
                }
                ReviewText {
                    objectName: "conclusionText"
                    visible: text !== ""
                    width: parent.width
                    text: conclusion.review.conclusionText
                    textStyle: ZentroviaReviewTheme.bodyText
                }
            }
        }
    }
}
