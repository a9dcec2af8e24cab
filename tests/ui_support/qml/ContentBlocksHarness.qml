import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// Test and screenshot harness: an article body laid out as the article page does, in a card at most
// 920 wide, its blocks from `html` in a list with pull-to-refresh.
Rectangle {
    id: harness

    property alias html: blocks.html
    property alias list: list
    property bool refreshing: false
    property int refreshRequests: 0

    color: ZentroviaTheme.dark ? ZentroviaTheme.surface : "#F2F4F7"

    ContentBlocksModel {
        id: blocks
    }

    Rectangle {
        id: card
        width: Math.min(920, harness.width - 32)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: harness.width > 900 ? 28 : 12
        radius: 24
        color: ZentroviaTheme.surface

        ListView {
            id: list
            objectName: "blocksList"
            anchors.fill: parent
            anchors.leftMargin: harness.width > 700 ? 32 : 18
            anchors.rightMargin: anchors.leftMargin
            topMargin: 24
            bottomMargin: 36
            clip: true
            model: blocks
            boundsBehavior: Flickable.DragOverBounds
            delegate: ContentBlockView {
                width: ListView.view.width
            }
        }

        PullToRefresh {
            anchors.fill: list
            flickable: list
            refreshing: harness.refreshing
            onRefreshRequested: harness.refreshRequests += 1
        }
    }
}
