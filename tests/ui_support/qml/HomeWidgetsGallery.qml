import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// The four home widgets over the stand-in's content (the home page's loads): the hero slider and
// the news grid on the left, the events rail and the hardware review rail on the right.
Rectangle {
    id: gallery

    property string origin

    color: ZentroviaTheme.surfaceContainerLowest

    HomeScreenState {
        id: home
    }

    Row {
        x: 12
        y: 12
        spacing: 12

        Column {
            width: (gallery.width - 36) / 2
            spacing: 12

            HomeHeroSlider {
                width: parent.width
                height: 300
                items: home.heroItems
            }
            HomeNewsGrid {
                width: parent.width
                items: home.gridItems
            }
        }
        Column {
            width: (gallery.width - 36) / 2
            spacing: 12

            HomeEventsRail {
                width: parent.width
                height: 268
                events: home.events
            }
            HomeReviewRail {
                width: parent.width
                height: 400
                reviews: home.hardwareReviews.count > 0 ? home.hardwareReviews : home.gameReviews
                badge: home.hardwareReviews.count > 0 ? "Test matériel" : "Critique"
            }
        }
    }
}
