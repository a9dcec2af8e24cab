import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// One category's 20 latest articles, opened from the home drawer with the category's id and name
// (trimmed, as the drawer shows it before upper-casing). Each row opens the article page.
AppPage {
    id: screen

    property double categoryId: 0
    property string categoryName

    objectName: "CategoryArticlesScreen"

    CategoryArticlesState {
        id: pageState
        categoryId: screen.categoryId
        categoryName: screen.categoryName
    }

    BusyIndicator {
        objectName: "categorySpinner"
        anchors.centerIn: parent
        running: pageState.status === LoadState.Loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }
    Column {
        visible: pageState.status === LoadState.Failed
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 16

        Text {
            objectName: "categoryFailure"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: pageState.failureText
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.bodyLarge.size
        }
        SignInAction {
            width: parent.width
            centred: true
            failure: pageState.failure
        }
    }

    Loader {
        anchors.fill: parent
        active: pageState.status === LoadState.Ready
        // qmllint disable unqualified
        sourceComponent: Component {
            Item {
                ListView {
                    id: list
                    objectName: "categoryList"
                    anchors.fill: parent
                    topMargin: 12
                    bottomMargin: 12
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: pageState.articles
                    // One Tab stop: the arrow keys walk the articles, Enter or Space opens the
                    // current one.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Articles")

                    header: Column {
                        x: 12
                        width: list.width - 24
                        bottomPadding: 10

                        Text {
                            objectName: "categoryHeading"
                            width: parent.width
                            text: pageState.categoryName.toUpperCase()
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: ZentroviaTheme.titleLarge.size
                            font.weight: 800
                        }
                        Text {
                            objectName: "categoryEmpty"
                            visible: pageState.articles.count === 0
                            topPadding: 10
                            width: parent.width
                            text: qsTr("Aucun article dans cette catégorie.")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: ZentroviaTheme.onSurfaceVariant
                            font.pixelSize: ZentroviaTheme.bodyMedium.size
                        }
                    }
                    delegate: Item {
                        id: row
                        readonly property bool keyboardCurrent: ListView.isCurrentItem && list.activeFocus
                        Accessible.role: Accessible.ListItem
                        Accessible.name: row.title
                        Accessible.focusable: true
                        Accessible.focused: row.keyboardCurrent
                        Accessible.onPressAction: pageState.openArticle(row.index)
                        Keys.onReturnPressed: pageState.openArticle(row.index)
                        Keys.onEnterPressed: pageState.openArticle(row.index)
                        Keys.onSpacePressed: pageState.openArticle(row.index)

                        required property int index
                        required property string title
                        required property string imageUrl

                        width: list.width
                        height: card.height + 8

                        Rectangle {
                            id: card
                            objectName: "categoryRow"
                            x: 12
                            width: parent.width - 24
                            height: Math.max(rowContent.implicitHeight, 0) + 20
                            radius: 12
                            color: ZentroviaTheme.surface

                            Rectangle {
                                anchors.fill: parent
                                radius: parent.radius
                                color: ZentroviaTheme.onSurface
                                opacity: rowTap.pressed ? 0.10 : rowTap.containsMouse ? 0.04 : 0
                            }
                            FocusMark {
                                shown: row.keyboardCurrent
                                background: ZentroviaTheme.pageBackground
                                cornerRadius: card.radius
                            }
                            Row {
                                id: rowContent
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 10

                                SiteImage {
                                    visible: row.imageUrl !== ""
                                    width: 80
                                    height: 80
                                    source: row.imageUrl
                                    cover: true
                                    radius: 8
                                }
                                Text {
                                    objectName: "categoryRowTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - (row.imageUrl !== "" ? 90 : 0)
                                    text: row.title
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 2
                                    color: ZentroviaTheme.onSurface
                                    font.pixelSize: ZentroviaTheme.titleMedium.size
                                    font.weight: Font.Bold
                                }
                            }
                            MouseArea {
                                id: rowTap
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageState.openArticle(row.index)
                            }
                        }
                    }
                }
                PullToRefresh {
                    anchors.fill: parent
                    flickable: list
                    strokeWidth: 2.5
                    onRefreshRequested: pageState.refresh()
                }
            }
        }
        // qmllint enable unqualified
    }
}
