import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The games list; a page without fields. Every game of the site as a card, in the site's order; a
// card opens the game's page. A pull on the list loads it again.
AppPage {
    id: screen
    objectName: "GamesScreen"

    GamesScreenState {
        id: pageState
    }

    BusyIndicator {
        objectName: "gamesSpinner"
        anchors.centerIn: parent
        running: pageState.status === LoadState.Loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    Column {
        anchors.centerIn: parent
        width: parent.width
        visible: pageState.status === LoadState.Failed || pageState.status === LoadState.Empty

        Text {
            objectName: "gamesMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, implicitWidth + 48)
            padding: 24
            text: pageState.status === LoadState.Failed ? pageState.failureText : qsTr("Aucun jeu disponible.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.bodyMedium.size
        }
        SignInAction {
            width: parent.width
            centred: true
            failure: pageState.failure
        }
    }

    ListView {
        id: list
        objectName: "gamesList"
        anchors.fill: parent
        visible: pageState.status === LoadState.Ready
        model: pageState.games
        topMargin: 12
        bottomMargin: 12
        spacing: 10
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}
        // One stop of the Tab walk; the arrow keys go from game to game and keep the one they reach
        // in view.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Jeux")

        // The state's id inside the delegate: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        delegate: GameCard {
            required property int index
            required property string name
            required property string releaseLine
            required property string imageUrl
            required property var genres
            required property string articleCount

            x: 12
            width: ListView.view.width - 24
            gameName: name
            release: releaseLine
            coverUrl: imageUrl
            genreNames: genres
            countText: articleCount
            onClicked: pageState.openGame(index)
        }
        // qmllint enable unqualified
    }

    PullToRefresh {
        anchors.fill: list
        flickable: list
        visible: list.visible
        refreshing: pageState.status === LoadState.Loading
        onRefreshRequested: pageState.refresh()
    }
}
