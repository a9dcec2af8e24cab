import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// All the site's news, newest first, 20 at a time: the heading, one news card per article, then
// "Charger plus" while the last page was full, else "Fin des actualités".
AppPage {
    id: screen

    objectName: "LatestNewsScreen"
    logoHeight: 26

    background: Rectangle {
        color: ZentroviaTheme.surfaceContainerLowest
    }

    LatestNewsState {
        id: pageState
    }

    BusyIndicator {
        objectName: "latestSpinner"
        anchors.centerIn: parent
        running: pageState.loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }
    Column {
        visible: !pageState.loading && pageState.error !== "" && pageState.items.count === 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12

        Text {
            objectName: "latestError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: pageState.error
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.bodyLarge.size
        }
        // A site that lets only members read: signing in, which reloads the list, in place of a retry.
        SignInAction {
            width: parent.width
            centred: true
            failure: pageState.failure
        }
        RaisedButton {
            objectName: "latestRetry"
            visible: !pageState.failure.signInRequired
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            text: qsTr("Réessayer") // own text
            onClicked: pageState.reload()
        }
    }

    Loader {
        anchors.fill: parent
        active: !pageState.loading && !(pageState.error !== "" && pageState.items.count === 0)
        // qmllint disable unqualified
        sourceComponent: Component {
            Item {
                ListView {
                    id: list
                    objectName: "latestList"
                    anchors.fill: parent
                    topMargin: 16
                    bottomMargin: 28
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: pageState.items
                    // One stop of the Tab walk; the arrow keys go from article to article.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Toutes les actualités")

                    header: Text {
                        x: 16
                        width: list.width - 32
                        bottomPadding: 14
                        text: qsTr("Toutes les actualités")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: ZentroviaTheme.titleLarge.size
                        font.weight: Font.Black
                    }
                    delegate: FocusScope {
                        id: row

                        required property int index
                        required property var article
                        required property string title
                        required property string imageUrl
                        required property string dateText
                        required property int commentCount

                        width: list.width
                        height: 78 + 8

                        HomeNewsCard {
                            x: 16
                            width: parent.width - 32
                            height: 78
                            title: row.title
                            imageUrl: row.imageUrl
                            dateText: row.dateText
                            commentCount: row.commentCount
                            tabStop: false
                            focus: true
                            onClicked: pageState.items.openArticle(row.index)
                        }
                    }
                    footer: Item {
                        width: list.width
                        height: 8 + (pageState.hasMore ? more.height : endMark.height)

                        RaisedButton {
                            id: more
                            objectName: "latestMore"

                            readonly property real labelWidth: moreMetrics.advanceWidth

                            visible: pageState.hasMore
                            y: 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            enabled: !pageState.loadingMore
                            flat: false
                            Material.background: ZentroviaTheme.secondaryContainer
                            Material.foreground: ZentroviaTheme.onSecondaryContainer
                            onClicked: pageState.loadMore()
                            // own text
                            contentItem: Item {
                                implicitWidth: pageState.loadingMore ? 18 : more.labelWidth
                                implicitHeight: 18

                                Text {
                                    visible: !pageState.loadingMore
                                    anchors.centerIn: parent
                                    text: qsTr("Charger plus")
                                    textFormat: Text.PlainText
                                    color: ZentroviaTheme.onSecondaryContainer
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                                BusyIndicator {
                                    objectName: "latestMoreSpinner"
                                    visible: pageState.loadingMore
                                    running: visible
                                    anchors.centerIn: parent
                                    width: 18
                                    height: 18
                                    padding: 0
                                    Material.accent: ZentroviaTheme.onSecondaryContainer
                                }
                            }
                        }
                        TextMetrics {
                            id: moreMetrics
                            text: qsTr("Charger plus")
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Text {
                            id: endMark
                            objectName: "latestEnd"
                            visible: !pageState.hasMore
                            y: 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("Fin des actualités")
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.onSurfaceVariant
                            font.pixelSize: ZentroviaTheme.bodyMedium.size
                            font.weight: Font.DemiBold
                        }
                    }
                }
                PullToRefresh {
                    anchors.fill: parent
                    flickable: list
                    strokeWidth: 2.5
                    onRefreshRequested: pageState.reload()
                }
            }
        }
        // qmllint enable unqualified
    }
}
