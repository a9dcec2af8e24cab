import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// A game's page, opened with the game (`Game`, one QVariant) by the pages that lead to it; only its
// id counts: the page loads the game once and shows what came. One scrolling column: the hero, the
// facts, the description, the readers' reviews, the media and the related articles.
AppPage {
    id: screen
    objectName: "GameDetailScreen"

    property var game

    GameDetailScreenState {
        id: detailState
        game: screen.game
    }

    BusyIndicator {
        objectName: "gameSpinner"
        anchors.centerIn: parent
        running: detailState.status === LoadState.Loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    Text {
        objectName: "gameFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width, implicitWidth + 48)
        padding: 24
        visible: detailState.status === LoadState.Failed
        text: detailState.failureText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.bodyMedium.size
    }

    Loader {
        anchors.fill: parent
        active: detailState.status === LoadState.Ready
        sourceComponent: GameDetailBody {
            pageState: detailState // qmllint disable unqualified
        }
    }
}
