import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A game of the home page's rows: the picture (or a plain box with an icon), then the name and, for
// the upcoming releases, the release date and platforms. A tap opens the game page.
Item {
    id: card

    property string name
    property string imageUrl
    property real pictureHeight: 140
    property string fallbackIcon: "sports_esports"
    property real fallbackIconSize: 32
    /// The upcoming releases' lines; empty texts are left out.
    property string releaseLabel
    property string platformsText
    property bool releaseCard: false

    signal clicked

    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: clicked()

    Column {
        width: parent.width
        spacing: card.releaseCard ? 6 : 8

        SiteImage {
            width: parent.width
            height: card.pictureHeight
            source: card.imageUrl
            cover: true
            radius: 14
            // qmllint disable unqualified
            fallback: Component {
                Rectangle {
                    radius: 14
                    color: ZentroviaTheme.surfaceContainerHighest

                    AppIcon {
                        anchors.centerIn: parent
                        name: card.fallbackIcon
                        size: card.fallbackIconSize
                        color: ZentroviaTheme.onSurfaceVariant
                    }
                }
            }
            // qmllint enable unqualified
        }
        Text {
            objectName: "gameName"
            width: parent.width
            text: card.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: ZentroviaTheme.onSurface
            font.pixelSize: card.releaseCard ? ZentroviaTheme.titleSmall.size : 13
            font.weight: card.releaseCard ? 800 : 700
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.2
        }
        Text {
            objectName: "releaseLabel"
            visible: card.releaseCard
            text: card.releaseLabel
            textFormat: Text.PlainText
            color: ZentroviaTheme.primary
            font.pixelSize: ZentroviaTheme.bodySmall.size
            font.weight: Font.Bold
        }
        Text {
            visible: card.releaseCard && card.platformsText !== ""
            width: parent.width
            text: card.platformsText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.bodySmall.size
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
