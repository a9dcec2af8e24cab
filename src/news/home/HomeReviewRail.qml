import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// A horizontal rail of review cards, navy in both modes: picture with the score circle, the kind
// badge, the title and the teaser. A tap opens the review in the article page itself.
ListView {
    id: rail

    /// The reviews shown.
    property ArticleListModel reviews
    /// The kind shown on every card, upper-cased ("Critique" reads CRITIQUE).
    property string badge

    objectName: "homeReviewRail"
    implicitHeight: 400
    orientation: ListView.Horizontal
    spacing: 14
    leftMargin: 2
    rightMargin: 2
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: reviews

    // Ids of this file inside the delegate: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    delegate: Item {
        id: card

        required property int index
        required property string title
        required property string imageUrl
        required property string teaser
        required property bool hasRating
        required property real rating

        objectName: "reviewSlideCard"
        width: 300
        height: rail.height
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.onPressAction: activate()

        function activate() {
            rail.reviews.openArticle(index)
        }

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: ZentroviaReviewTheme.panelColor

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "#FFFFFF"
                opacity: tap.pressed ? 0.08 : tap.containsMouse ? 0.03 : 0
            }
        }

        Item {
            anchors.fill: parent

            Item {
                id: picture
                width: parent.width
                height: 200

                // The dark fill: without a picture (with the review icon) or when it fails.
                Item {
                    anchors.fill: parent
                    clip: true

                    Rectangle {
                        width: parent.width
                        height: parent.height + 18
                        radius: 18
                        color: "#CC080E1D"
                    }
                }
                AppIcon {
                    objectName: "reviewFallbackIcon"
                    visible: card.imageUrl === ""
                    anchors.centerIn: parent
                    name: "rate_review_outlined"
                    size: 40
                    color: Qt.rgba(1, 1, 1, 0.54)
                }
                SiteImage {
                    anchors.fill: parent
                    source: card.imageUrl
                    cover: true
                    topRadius: 18
                    bottomRadius: 0
                }
                ZentroviaReviewScoreCircle {
                    objectName: "reviewCardCircle"
                    visible: card.hasRating
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 10
                    anchors.rightMargin: 10
                    score: card.rating
                    size: 52
                }
            }

            Column {
                x: 14
                y: picture.height + 12
                width: parent.width - 28
                height: parent.height - y - 14
                spacing: 0

                Rectangle {
                    width: badgeText.implicitWidth + 20
                    height: badgeText.implicitHeight + 8
                    radius: height / 2
                    color: ZentroviaReviewTheme.labelChipFill
                    border.width: 1
                    border.color: Qt.rgba(0.988, 0.373, 0.125, 0.45)

                    Text {
                        id: badgeText
                        objectName: "reviewCardBadge"
                        anchors.centerIn: parent
                        text: rail.badge.toUpperCase()
                        textFormat: Text.PlainText
                        color: ZentroviaReviewTheme.labelAccent
                        font.pixelSize: 11
                        font.weight: 800
                        font.letterSpacing: 0.4
                    }
                }
                Item {
                    width: 1
                    height: 10
                }
                ReviewText {
                    objectName: "reviewCardTitle"
                    width: parent.width
                    textStyle: ZentroviaReviewTheme.cardTitle()
                    text: card.title
                    font.pixelSize: 17
                    lineHeightFactor: 1.2
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
                Item {
                    width: 1
                    height: 8
                }
                ReviewText {
                    objectName: "reviewCardTeaser"
                    width: parent.width
                    textStyle: ZentroviaReviewTheme.mutedText
                    text: card.teaser
                    font.pixelSize: 14
                    lineHeightFactor: 1.35
                    elide: Text.ElideRight
                    maximumLineCount: 4
                }
            }
        }

        MouseArea {
            id: tap
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.activate()
        }
    }
    // qmllint enable unqualified
}
