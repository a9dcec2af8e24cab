import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// A related article on a game's page: thumbnail (or an article icon), title and excerpt; a tap opens
// it. 8 px stand below it.
Item {
    id: row

    property string title
    property string excerpt
    property string imageUrl

    signal clicked

    implicitHeight: card.height + 8

    Rectangle {
        id: card
        width: parent.width
        height: Math.max(50, texts.implicitHeight) + 24
        radius: 12
        color: tap.pressed ? ZentroviaTheme.surfaceContainerHigh : (hover.hovered ? ZentroviaTheme.surfaceContainerLow : ZentroviaTheme.cardColor)
        border.width: 1
        border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                              ZentroviaTheme.outlineVariant.b, 0.5)

        Item {
            id: leading
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 50

            SiteImage {
                objectName: "relatedThumbnail"
                anchors.fill: parent
                visible: row.imageUrl !== ""
                radius: 8
                source: row.imageUrl
                fallback: Component {
                    Item {
                        AppIcon {
                            anchors.centerIn: parent
                            name: "broken_image_outlined"
                            color: ZentroviaTheme.onSurfaceVariant
                        }
                    }
                }
            }
            AppIcon {
                anchors.centerIn: parent
                visible: row.imageUrl === ""
                name: "article_outlined"
                color: ZentroviaTheme.onSurfaceVariant
            }
        }
        Column {
            id: texts
            anchors.left: leading.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "relatedTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyLarge.size
            }
            Text {
                objectName: "relatedExcerpt"
                width: parent.width
                visible: row.excerpt !== ""
                text: row.excerpt
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurfaceVariant
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }

        TapHandler {
            id: tap
            onTapped: row.clicked()
        }
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: row.title
}
