import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// A news post or a review in full, opened with the opener's Article (AppPages::article): a spinner
// while the article loads, then one card on the page's background. The card is a list over the
// body's blocks, its header (hero, news or review header) and footer (videos, review details, reader
// reviews, author, comments) around them, so a long article builds only what is in view. The card's
// surface and shadow are drawn once behind the list's content, from the header's top to the footer's
// bottom.
AppPage {
    id: screen
    objectName: "ArticleScreen"

    /// The opener's record (an Article as one QVariant).
    property var article

    background: Rectangle {
        color: ZentroviaTheme.dark ? ZentroviaTheme.surface : "#F2F4F7"
    }

    ArticleScreenState {
        id: pageState
        article: screen.article
        width: screen.width
    }

    BusyIndicator {
        objectName: "articleSpinner"
        anchors.centerIn: parent
        running: pageState.loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    Loader {
        id: bodyLoader
        anchors.fill: parent
        active: !pageState.loading
        // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        sourceComponent: Component {
            ListView {
                id: list
                objectName: "articleList"

                readonly property articleLayout measures: pageState.layout
                property bool moved: false

                model: pageState.blocks
                boundsBehavior: Flickable.DragAndOvershootBounds
                ScrollBar.vertical: ScrollBar {
                    id: scrollBar
                }
                onMovementStarted: moved = true
                // The comments sit at the foot: the reader reaching it, by a flick or by the bar (which
                // moves the list without a movement), asks for the next ones.
                onAtYEndChanged: {
                    if (atYEnd && (moved || scrollBar.pressed))
                        pageState.loadMoreComments()
                }

                // The header's views settle their heights after the list placed its first block; until
                // the reader scrolls, the page stays at its top.
                Connections {
                    target: list.headerItem
                    function onHeightChanged() {
                        if (!list.moved)
                            list.positionViewAtBeginning()
                    }
                }

                header: ArticleHeader {
                    width: list.width
                    articleState: pageState
                }
                footer: ArticleFooter {
                    width: list.width
                    articleState: pageState
                }
                delegate: Item {
                    id: row

                    required property string kind
                    required property string text
                    required property string imageUrl

                    width: ListView.view.width
                    height: block.height

                    ContentBlockView {
                        id: block
                        x: list.measures.cardInset + list.measures.innerInset
                        width: list.measures.cardWidth - 2 * list.measures.innerInset
                        kind: row.kind
                        text: row.text
                        imageUrl: row.imageUrl
                    }
                }

                // The card behind everything, in the list's content coordinates (a list's children
                // stay beside its content unless placed in it).
                BoxShadow {
                    parent: list.contentItem
                    z: -2
                    x: card.x
                    y: card.y
                    width: card.width
                    height: card.height
                    radius: list.measures.cardRadius
                    blur: 48
                    offsetY: 18
                    color: Qt.rgba(0, 0, 0, ZentroviaTheme.dark ? 0.35 : 0.08)
                }
                Rectangle {
                    id: card
                    objectName: "articleCard"
                    parent: list.contentItem
                    z: -1
                    x: list.measures.cardInset
                    y: list.headerItem ? list.headerItem.y + list.measures.topInset : 0
                    width: list.measures.cardWidth
                    height: list.headerItem && list.footerItem
                            ? list.footerItem.y + list.footerItem.height - list.measures.belowCard - y : 0
                    radius: list.measures.cardRadius
                    color: ZentroviaTheme.surface
                }
            }
        }
        // qmllint enable unqualified
    }
}
