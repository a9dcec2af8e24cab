import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The bottom of the article card, below the body's blocks: the videos, for a review its test
// details, verdict and reader reviews, for a post its author, then the discussion; 36 inside the
// card below the last item and 48 below the card.
Item {
    id: footer

    required property ArticleScreenState articleState
    readonly property articleLayout measures: articleState.layout
    implicitHeight: body.height + 36 + measures.belowCard

    // Made over the frames after the page's first one, which shows the top of the article: the
    // discussion and the review's sections would cost it dearly and are seldom in view yet.
    Loader {
        id: body
        objectName: "articleFooterBody"
        x: footer.measures.cardInset + footer.measures.innerInset
        width: footer.measures.cardWidth - 2 * footer.measures.innerInset
        asynchronous: true
        sourceComponent: column
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: column
        Column {
            width: body.width
            topPadding: 8
            spacing: 18

            Column {
                objectName: "articleVideos"
                visible: footer.articleState.videoIds.length > 0
                width: parent.width
                spacing: 12

                Text {
                    text: qsTr("Vidéos")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleMedium.size
                    font.weight: 800
                    Accessible.role: Accessible.Heading
                }
                Column {
                    width: parent.width
                    Repeater {
                        model: footer.articleState.videoIds
                        delegate: YoutubeEmbed {
                            required property string modelData
                            width: parent.width
                            videoId: modelData
                            thumbnail: footer.articleState.videoThumbnail(modelData)
                            onOpenRequested: footer.articleState.openVideo(videoId)
                        }
                    }
                }
            }

            ReviewInsightsSection {
                visible: footer.articleState.isReview && footer.articleState.review.hasInsights
                width: parent.width
                review: footer.articleState.review
            }

            ReviewEditorialConclusion {
                visible: footer.articleState.isReview && footer.articleState.review.hasConclusion
                width: parent.width
                review: footer.articleState.review
            }

            // The reader reviews follow the review figures' load: a spinner, the failure, or the section
            // (made anew for every load).
            Item {
                objectName: "readerReviewsSlot"
                visible: footer.articleState.isReview
                width: parent.width
                implicitHeight: footer.articleState.extrasStatus === LoadState.Ready
                                ? sectionLoader.height
                                : footer.articleState.extrasStatus === LoadState.Failed ? extrasFailure.height : 22

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 22
                    height: 22
                    padding: 0
                    running: footer.articleState.extrasStatus === LoadState.Loading
                    visible: running
                    Material.accent: ZentroviaTheme.progressIndicator
                }
                Text {
                    id: extrasFailure
                    objectName: "readerReviewsFailure"
                    visible: footer.articleState.extrasStatus === LoadState.Failed
                    width: parent.width
                    text: qsTr("Avis des lecteurs indisponibles.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.error
                }
                Loader {
                    id: sectionLoader
                    width: parent.width
                    active: footer.articleState.extrasStatus === LoadState.Ready
                    sourceComponent: Component {
                        ReaderReviewsSection {
                            extras: footer.articleState.reviewExtras
                            api: footer.articleState.api
                            onOpenGameRequested: (gameId, readersUrl) => footer.articleState.openReadersGame(gameId, readersUrl)
                            onReviewSubmitted: footer.articleState.reloadReviewExtras()
                        }
                    }
                }
            }

            ArticleAuthorBox {
                visible: !footer.articleState.isReview && footer.articleState.authorName !== ""
                width: parent.width
                name: footer.articleState.authorName
                avatarUrl: visible ? footer.articleState.authorAvatarUrl : ""
            }

            // A post behind its password: the site's page asks for it; here nothing of it is read.
            Column {
                objectName: "articleProtected"
                visible: footer.articleState.isProtected
                width: parent.width
                spacing: 12

                Text {
                    width: parent.width
                    text: qsTr("Article protégé par un mot de passe.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleMedium.size
                    font.weight: 700
                }
                RaisedButton {
                    objectName: "articleProtectedOpen"
                    visible: footer.articleState.canOpenOnSite
                    highlighted: true
                    text: qsTr("Ouvrir sur le site")
                    onClicked: footer.articleState.openOnSite()
                }
            }

            DiscuzCommentsPanel {
                objectName: "commentsPanel"
                visible: !footer.articleState.isProtected
                width: parent.width
                postId: footer.articleState.postId
                commentsFuture: footer.articleState.comments
                api: footer.articleState.api
                formatDate: date => footer.articleState.formatDate(date)
                isReview: footer.articleState.isReview
                onPosted: footer.articleState.refreshComments()
            }
        }
    }
    // qmllint enable unqualified
}
