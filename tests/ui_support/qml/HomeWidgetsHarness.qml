import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// The four home widgets over lists that the test fills from C++.
Rectangle {
    id: harness

    property ArticleListModel heroItems: ArticleListModel {}
    property ArticleListModel gridItems: ArticleListModel {}
    property GeekEventListModel events: GeekEventListModel {}
    property ArticleListModel reviews: ArticleListModel {}
    property var openedArticle: null
    property int openedEvent: -1
    property int seeAll: 0

    color: ZentroviaTheme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: column.height

        Column {
            id: column
            width: parent.width
            spacing: 12

            HomeHeroSlider {
                width: parent.width
                height: 380
                items: harness.heroItems
                onArticleOpened: article => harness.openedArticle = article
            }
            HomeNewsGrid {
                x: 16
                width: parent.width - 32
                items: harness.gridItems
                onArticleOpened: article => harness.openedArticle = article
                onSeeAllRequested: harness.seeAll++
            }
            HomeEventsRail {
                x: 16
                width: parent.width - 32
                height: 268
                events: harness.events
                onEventOpened: row => harness.openedEvent = row
            }
            HomeReviewRail {
                x: 16
                width: parent.width - 32
                height: 400
                reviews: harness.reviews
                badge: "Test matériel"
            }
        }
    }
}
