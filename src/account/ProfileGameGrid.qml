import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// The games of a public profile's tab: two columns of covers with their names, 0.74 wide for 1 high.
Item {
    id: grid

    required property ProfileGameListModel games

    implicitHeight: games.count === 0 ? emptyGames.implicitHeight + 160 : cells.implicitHeight + 16
    Text {
        id: emptyGames
        objectName: "noGames"
        visible: grid.games.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: 80
        text: qsTr("Aucun jeu pour le moment.")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.bodyMedium.size
    }
    Grid {
        id: cells
        y: 8
        width: parent.width
        columns: 2
        spacing: 8
        readonly property real cellWidth: (width - spacing) / 2
        Repeater {
            model: grid.games
            delegate: Rectangle {
                id: cell
                objectName: "gameCell"
                required property string name
                required property string imageUrl
                // An id of this file from inside the delegate: valid QML that Qt 6.4's qmllint
                // cannot follow.
                // qmllint disable unqualified
                width: cells.cellWidth
                // qmllint enable unqualified
                height: width / 0.74
                radius: 12
                color: ZentroviaTheme.cardColor
                border.width: 1
                border.color: ZentroviaTheme.cardBorder
                SiteImage {
                    id: cover
                    visible: cell.imageUrl !== ""
                    width: parent.width
                    height: parent.height - gameName.height - 16
                    source: cell.imageUrl
                    topRadius: 12
                    bottomRadius: 0
                }
                Rectangle {
                    visible: cell.imageUrl === ""
                    width: parent.width
                    height: cover.height
                    radius: 12
                    color: ZentroviaTheme.surfaceContainerHighest
                    AppIcon {
                        anchors.centerIn: parent
                        name: "sports_esports"
                        size: 32
                        color: ZentroviaTheme.onSurfaceVariant
                    }
                }
                Text {
                    id: gameName
                    objectName: "gameName"
                    x: 8
                    y: cover.height + 8
                    width: parent.width - 16
                    text: cell.name
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    height: 2 * fontMetrics.height
                    verticalAlignment: Text.AlignTop
                    color: ZentroviaTheme.onSurface
                    font.weight: Font.DemiBold
                    font.pixelSize: ZentroviaTheme.bodyMedium.size
                    FontMetrics {
                        id: fontMetrics
                        font: gameName.font
                    }
                }
            }
        }
    }
}
