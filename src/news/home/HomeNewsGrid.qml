import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The home page's further news: a two-column grid of news cards, `perPage` a page, the pager row
// (previous, "Page 2 / 3" or "N actualités", next) and the link "Voir toutes les news".
ColumnLayout {
    id: grid

    /// All the grid's articles.
    property ArticleListModel items
    property int perPage: 6

    /// A card was tapped: the article as one QVariant.
    signal articleOpened(var article)
    /// "Voir toutes les news".
    signal seeAllRequested

    objectName: "homeNewsGrid"
    spacing: 0

    HomeNewsGridState {
        id: gridState
        items: grid.items
        perPage: grid.perPage
    }

    // Rows of two cards of equal width, 8 px apart; a page ending on one card leaves its partner empty.
    Grid {
        id: cards
        objectName: "newsGridCards"
        Layout.fillWidth: true
        columns: 2
        spacing: 8

        // qmllint disable unqualified
        Repeater {
            model: gridState.pageItems

            Item {
                id: cell

                required property var article
                required property string title
                required property string imageUrl
                required property string dateText
                required property int commentCount

                width: (cards.width - cards.spacing) / 2
                height: 78

                HomeNewsCard {
                    anchors.fill: parent
                    title: cell.title
                    imageUrl: cell.imageUrl
                    dateText: cell.dateText
                    commentCount: cell.commentCount
                    onClicked: grid.articleOpened(cell.article)
                }
            }
        }
        // qmllint enable unqualified
    }

    Item {
        Layout.preferredHeight: gridState.pageItems.count > 0 ? 12 : 4
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 0

        ToolButton {
            objectName: "newsGridPrevious"
            enabled: gridState.canGoBack
            onClicked: gridState.previousPage()
            contentItem: AppIcon {
                name: "chevron_left"
                size: 24
                color: ZentroviaTheme.onSurface
                opacity: parent.enabled ? 1 : 0.38
            }
            PlainToolTip {
                text: qsTr("Page précédente")
            }
            Accessible.name: qsTr("Page précédente")
        }
        Text {
            objectName: "newsGridPageLabel"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: gridState.pageLabel
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.labelMedium.size
            font.weight: Font.Bold
        }
        ToolButton {
            objectName: "newsGridNext"
            enabled: gridState.canGoForward
            onClicked: gridState.nextPage()
            contentItem: AppIcon {
                name: "chevron_right"
                size: 24
                color: ZentroviaTheme.onSurface
                opacity: parent.enabled ? 1 : 0.38
            }
            PlainToolTip {
                text: qsTr("Page suivante")
            }
            Accessible.name: qsTr("Page suivante")
        }
    }

    Button {
        objectName: "newsGridSeeAll"
        Layout.alignment: Qt.AlignRight
        flat: true
        onClicked: grid.seeAllRequested()
        Accessible.name: qsTr("Voir toutes les news")
        // own text
        contentItem: Row {
            spacing: 6

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Voir toutes les news")
                textFormat: Text.PlainText
                color: ZentroviaTheme.primary
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_forward"
                size: 16
                color: "#FC5F20"
            }
        }
    }
}
