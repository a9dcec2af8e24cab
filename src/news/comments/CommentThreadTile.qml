import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// One comment of the discussion (a row of CommentThreadModel): its avatar and its bubble with the
// author, the date, the text and "Répondre", `inset` from the panel's left edge; below it the space
// of every tile of the discussion that ends with this comment.
Item {
    id: tile

    required property double commentId
    required property string authorName
    required property string avatarUrl
    required property string date
    required property string content
    required property int depth
    required property int bottomGap

    property real inset: 0
    /// The date as shown (the page's formatter applied to `date`).
    property string dateText: date

    signal replyRequested(double commentId, string authorName)

    implicitHeight: bubble.height + bottomGap

    CommentAvatar {
        id: avatar
        x: tile.inset
        name: tile.authorName
        avatarUrl: tile.avatarUrl
    }

    Rectangle {
        id: bubble
        objectName: "commentBubble"
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        height: body.height + 18
        radius: 12
        color: tile.depth === 0 ? ZentroviaTheme.surface : ZentroviaTheme.surfaceContainerLowest
        border.width: 1
        border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                              ZentroviaTheme.outlineVariant.b, 0.4)

        Column {
            id: body
            x: 12
            y: 10
            width: parent.width - 24

            Item {
                width: parent.width
                height: Math.max(author.implicitHeight, when.implicitHeight)

                Text {
                    id: author
                    objectName: "commentAuthor"
                    anchors.left: parent.left
                    anchors.right: when.left
                    anchors.rightMargin: 8
                    text: tile.authorName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.bodyMedium.size
                    font.weight: 800
                }
                Text {
                    id: when
                    anchors.right: parent.right
                    anchors.verticalCenter: author.verticalCenter
                    text: tile.dateText
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: ZentroviaTheme.labelSmall.size
                    font.letterSpacing: ZentroviaTheme.labelSmall.letterSpacing
                }
            }
            Item {
                width: 1
                height: 6
            }
            Text {
                objectName: "commentContent"
                width: parent.width
                text: tile.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyMedium.size
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.45
            }
            Item {
                width: 1
                height: 4
            }
            // A compact text button without inner margins.
            Item {
                objectName: "commentReplyButton"
                width: replyLabel.width
                height: replyLabel.height
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Répondre")
                Accessible.onPressAction: tile.replyRequested(tile.commentId, tile.authorName)

                Row {
                    id: replyLabel
                    spacing: 4
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "reply"
                        size: 16
                        color: ZentroviaTheme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Répondre")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.primary
                        font.pixelSize: ZentroviaTheme.labelLarge.size
                        font.weight: 600
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tile.replyRequested(tile.commentId, tile.authorName)
                }
            }
        }
    }
}
