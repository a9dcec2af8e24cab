import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// All the reader reviews of one game, ten at a time, the next page asked as the list nears its end;
// the bar's menu orders them by date or by rating.
Page {
    id: screen
    objectName: "GameReaderReviewsScreen"

    property real gameId
    property string gameName

    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }
    // Material's own fields, switches, combo boxes and tabs show their focus too faintly.
    BarFocusMark {
        background: ZentroviaTheme.pageBackground
        round: false
        gap: 2
    }

    GameReaderReviewsState {
        id: pageState
        gameId: screen.gameId
        gameName: screen.gameName
    }

    header: ToolBar {
        height: ZentroviaTheme.appBarHeight
        background: Rectangle {
            color: ZentroviaTheme.appBarBackground
        }

        ToolButton {
            id: back
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppNavigator.pop()
            contentItem: AppIcon {
                name: "arrow_back"
                size: 24
                color: ZentroviaTheme.appBarForeground
            }
            PlainToolTip {
                text: qsTr("Retour")
            }
            Accessible.name: qsTr("Retour")
        }
        Text {
            objectName: "reviewsTitle"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: sortButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: pageState.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ZentroviaTheme.appBarTitle
            font.pixelSize: ZentroviaTheme.appBarTitleSize
            font.weight: ZentroviaTheme.appBarTitleWeight
            font.letterSpacing: ZentroviaTheme.appBarTitleSpacing
        }
        ToolButton {
            id: sortButton
            objectName: "sortButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            padding: 8
            onClicked: sortMenu.open()
            contentItem: AppIcon {
                name: "sort"
                size: 24
                color: ZentroviaTheme.appBarForeground
            }
            PlainToolTip {
                text: qsTr("Trier")
            }
            Accessible.name: qsTr("Trier")

            PanelMenu {
                id: sortMenu
                objectName: "sortMenu"
                y: sortButton.height
                x: sortButton.width - width

                MenuItem {
                    objectName: "sortRecent"
                    text: qsTr("Plus récents") // own text
                    checkable: true
                    checked: pageState.sort === "recent"
                    onTriggered: pageState.changeSort("recent")
                }
                MenuItem {
                    objectName: "sortRating"
                    text: qsTr("Mieux notés") // own text
                    checkable: true
                    checked: pageState.sort === "rating"
                    onTriggered: pageState.changeSort("rating")
                }
            }
        }
    }

    BusyIndicator {
        objectName: "reviewsSpinner"
        anchors.centerIn: parent
        running: pageState.count === 0 && pageState.loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 12
        visible: pageState.count === 0 && !pageState.loading

        Text {
            objectName: "reviewsMessage"
            width: parent.width
            text: pageState.failed ? pageState.failureText : qsTr("Aucun avis lecteur publié.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.bodyMedium.size
        }
        SignInAction {
            width: parent.width
            centred: true
            failure: pageState.pageFailure
        }
        RaisedButton {
            objectName: "reviewsRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pageState.failed && !pageState.pageFailure.signInRequired
            text: qsTr("Réessayer") // own text
            onClicked: pageState.loadMore()
        }
    }

    ListView {
        id: list
        objectName: "reviewsList"
        anchors.fill: parent
        visible: pageState.count > 0
        model: pageState.reviews
        topMargin: 12
        bottomMargin: 12
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}

        readonly property real extent: contentHeight + topMargin + bottomMargin

        onContentYChanged: pageState.scrolled(contentY - originY + topMargin, Math.max(0, extent - height))
        // After the change has settled: a page asked from here changes the footer, hence the extent.
        onExtentChanged: fillCheck.restart()
        onHeightChanged: fillCheck.restart()

        Timer {
            id: fillCheck
            interval: 0
            onTriggered: pageState.laidOut(list.extent, list.height)
        }

        delegate: GameReaderReviewCard {
            required property string title
            required property string ratingText
            required property string byline
            required property string text

            x: 12
            width: ListView.view.width - 24
            reviewTitle: title
            rating: ratingText
            bylineText: byline
            body: text
        }

        // The state's id inside the footer: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        footer: Item {
            width: ListView.view.width
            height: pageState.hasMore ? 16 + 48 + 16 : 0
            visible: pageState.hasMore

            BusyIndicator {
                id: more
                objectName: "reviewsMoreSpinner"
                anchors.centerIn: parent
                visible: !pageState.failed
                running: visible
                Material.accent: ZentroviaTheme.progressIndicator
            }
            RaisedButton {
                id: retryMore
                objectName: "reviewsMoreRetry"
                anchors.centerIn: parent
                visible: pageState.failed
                text: qsTr("Réessayer") // own text
                onClicked: pageState.loadMore()
            }
        }
        // qmllint enable unqualified
    }
}
