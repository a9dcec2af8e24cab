import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// One post of a public profile's Posts tab: its HTML (links inert), its picture, its video preview,
// its likes.
Rectangle {
    id: card

    required property string html
    required property string imageUrl
    required property string videoId
    required property string videoThumbnail
    required property string likesLine

    /// The video preview was tapped.
    signal videoClicked(string videoId)

    implicitHeight: postColumn.implicitHeight + 28
    radius: 14
    color: ZentroviaTheme.cardColor
    border.width: 1
    border.color: ZentroviaTheme.cardBorder
    ColumnLayout {
        id: postColumn
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        HtmlRichTextView {
            objectName: "postHtml"
            Layout.fillWidth: true
            visible: card.html !== ""
            html: card.html
            linkHandler: null
        }
        SiteImage {
            objectName: "postImage"
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            visible: card.imageUrl !== ""
            source: card.imageUrl
            radius: 8
        }
        Item {
            objectName: "postVideo"
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            visible: card.videoId !== ""
            SiteImage {
                anchors.fill: parent
                source: card.videoThumbnail
                radius: 10
            }
            Rectangle {
                anchors.centerIn: parent
                width: 58
                height: 58
                radius: 29
                color: Qt.rgba(0, 0, 0, 0.35)
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_arrow"
                    size: 34
                    color: "white"
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.videoClicked(card.videoId)
            }
        }
        Text {
            objectName: "postLikes"
            text: card.likesLine
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.labelMedium.size
            font.weight: ZentroviaTheme.labelMedium.weight
        }
    }
}
