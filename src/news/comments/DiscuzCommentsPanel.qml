import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The discussion at the foot of an article: the title with the number of comments, the composer, then
// the threads of the page's load of the comments (or its spinner, failure or empty text). A column
// inside the page's scroll, with no scroll of its own. Given by the page: the article's id, its load of
// the comments, its site handle, its date formatter (a function of a date text), whether the article
// is a review; `posted` once a comment went out, and the page loads the comments again.
Column {
    id: panel

    property real postId: 0
    property CommentsLoad commentsFuture: null
    property SiteApi api: null
    property var formatDate: null
    property bool isReview: false

    signal posted

    /// Answers a comment, as its "Répondre" does.
    function replyTo(commentId, authorName) {
        panelState.setReply(commentId, authorName)
    }

    DiscuzCommentsPanelState {
        id: panelState
        postId: panel.postId
        commentsFuture: panel.commentsFuture
        api: panel.api
        onPosted: panel.posted()
    }

    Item {
        width: parent.width
        height: Math.max(22, title.implicitHeight, pill.height)

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: 22
            radius: 2
            color: "#FC5F20"
        }
        Text {
            id: title
            objectName: "commentsTitle"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: pill.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: panel.isReview ? qsTr("Discussion") : qsTr("Commentaires")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.titleLarge.size
            font.weight: 800
            Accessible.role: Accessible.Heading
        }
        Rectangle {
            id: pill
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: countLabel.implicitWidth + 20
            height: countLabel.implicitHeight + 8
            radius: 20
            color: ZentroviaTheme.surfaceContainerHighest

            Text {
                id: countLabel
                objectName: "commentsCount"
                anchors.centerIn: parent
                text: String(panelState.commentCount)
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.labelLarge.size
                font.weight: 800
            }
        }
    }

    Item {
        width: 1
        height: 6
    }
    Text {
        width: parent.width
        text: qsTr("Rejoignez la conversation")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.bodySmall.size
    }
    Item {
        width: 1
        height: 16
    }

    ComposerCard {
        width: parent.width
        panelState: panelState
    }

    Item {
        width: 1
        height: 20
    }

    Item {
        objectName: "commentsWaiting"
        visible: panelState.listState === LoadState.Loading
        width: parent.width
        height: visible ? spinner.height + 48 : 0
        BusyIndicator {
            id: spinner
            anchors.centerIn: parent
            running: parent.visible
            Material.accent: ZentroviaTheme.progressIndicator
        }
    }

    Text {
        objectName: "commentsFailure"
        visible: panelState.listState === LoadState.Failed
        width: parent.width
        text: qsTr("Impossible de charger les commentaires.") + "\n" + panelState.loadError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.error
    }
    SignInAction {
        width: parent.width
        topGap: 12
        failure: panelState.listState === LoadState.Failed ? panelState.loadFailure : null
    }

    Column {
        objectName: "commentThreads"
        visible: panelState.listState === LoadState.Ready
        width: parent.width

        // Ids of this file inside a delegate: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        Repeater {
            model: panelState.threads
            delegate: CommentThreadTile {
                width: panel.width
                inset: panelState.threads.leftInset(depth, panel.width)
                dateText: panel.formatDate ? panel.formatDate(date) : date
                onReplyRequested: (commentId, authorName) => panelState.setReply(commentId, authorName)
            }
        }
        // qmllint enable unqualified
    }

    // The comments the site has beyond those read: the next ones, also asked when the page is
    // scrolled to its end.
    Item {
        visible: panelState.hasMore
        width: parent.width
        height: visible ? more.height + 12 : 0

        RaisedButton {
            id: more
            objectName: "commentsMore"
            y: 4
            anchors.horizontalCenter: parent.horizontalCenter
            enabled: !panelState.loadingMore
            Material.background: ZentroviaTheme.secondaryContainer
            Material.foreground: ZentroviaTheme.onSecondaryContainer
            text: qsTr("Voir plus de commentaires")
            onClicked: panelState.loadMore()

            // The label's width, kept while the spinner stands in its place.
            TextMetrics {
                id: moreMetrics
                text: more.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            contentItem: Item {
                implicitWidth: Math.ceil(moreMetrics.advanceWidth)
                implicitHeight: 18

                Text {
                    visible: !panelState.loadingMore
                    anchors.centerIn: parent
                    text: more.text
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSecondaryContainer
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                BusyIndicator {
                    objectName: "commentsMoreSpinner"
                    visible: panelState.loadingMore
                    running: visible
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    padding: 0
                    Material.accent: ZentroviaTheme.onSecondaryContainer
                }
            }
        }
    }

    Text {
        objectName: "commentsEmpty"
        visible: panelState.listState === LoadState.Empty
        width: parent.width
        topPadding: 12
        bottomPadding: 12
        text: qsTr("Aucun commentaire pour le moment. Soyez le premier !")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurfaceVariant
    }
}
