import QtQuick
import Zentrovia.Widgets

// What readers think of a review's game, under the verdict. Given by the page: the review figures
// (`extras`, the site's reply), the page's site handle; it asks the page to open the game
// (`openGameRequested`) and tells it when a reader review went out (`reviewSubmitted`).
Item {
    id: section

    property var extras: ({})
    property SiteApi api: null

    signal openGameRequested(int gameId, string readersUrl)
    signal reviewSubmitted

    implicitHeight: 0
}
