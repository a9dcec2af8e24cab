import QtQuick
import Zentrovia.News

// The top of the article card, above the body's blocks: the space above the card, then the hero of
// a post with a picture, and inside the card's insets the review header or the news header (chip
// and title when there is no hero, the excerpt and the meta bar).
Item {
    id: header

    required property ArticleScreenState articleState
    readonly property articleLayout measures: articleState.layout

    // The review header keeps its 14 px below it (a column gives no spacing after its last item,
    // and a positioner skips an empty spacer).
    implicitHeight: column.y + column.height + (articleState.isReview ? 14 : 0)

    ArticleHero {
        id: hero
        visible: header.articleState.heroShown
        x: header.measures.cardInset
        y: header.measures.topInset
        width: header.measures.cardWidth
        height: visible ? header.measures.heroHeight : 0
        source: header.articleState.imageUrl
        category: header.articleState.categoryLabel
        title: header.articleState.title
        titleSize: header.measures.heroTitleSize
    }

    Column {
        id: column
        x: header.measures.cardInset + header.measures.innerInset
        y: header.measures.topInset + (hero.visible ? hero.height + 22 : 24)
        width: header.measures.cardWidth - 2 * header.measures.innerInset

        spacing: 14

        // Only the header of the article's kind is made.
        Loader {
            width: parent.width
            sourceComponent: header.articleState.isReview ? reviewHeader : newsHeader
        }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: reviewHeader
        ReviewArticleHeader {
            title: header.articleState.title
            excerpt: header.articleState.excerpt
            imageUrl: header.articleState.imageUrl
            review: header.articleState.review
        }
    }
    Component {
        id: newsHeader
        ArticleNewsHeader {
            articleState: header.articleState
            withTitle: !header.articleState.heroShown
        }
    }
    // qmllint enable unqualified
}
