import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// The head of a post inside the card: its category chip and title when no hero carries them, the
// excerpt, and the meta bar.
Column {
    id: newsHeader

    required property ArticleScreenState articleState
    property bool withTitle: true

    spacing: 12
    bottomPadding: 12

    Rectangle {
        objectName: "articleChip"
        visible: newsHeader.withTitle && newsHeader.articleState.categoryLabel !== ""
        width: chipLabel.implicitWidth + 20
        height: chipLabel.implicitHeight + 10
        radius: 6
        color: Qt.rgba(252 / 255, 95 / 255, 32 / 255, 0.14)

        Text {
            id: chipLabel
            anchors.centerIn: parent
            text: newsHeader.articleState.categoryLabel
            textFormat: Text.PlainText
            color: ZentroviaTheme.primary
            font.pixelSize: 11
            font.weight: 800
        }
    }

    Text {
        objectName: "articleTitle"
        visible: newsHeader.withTitle
        width: parent.width
        text: newsHeader.articleState.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.headlineSmall.size
        font.weight: 900
        font.letterSpacing: -0.3
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.2
        Accessible.role: Accessible.Heading
    }

    Text {
        objectName: "articleExcerpt"
        visible: text !== ""
        width: parent.width
        text: newsHeader.articleState.excerpt
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.titleMedium.size
        font.weight: 500
        font.letterSpacing: ZentroviaTheme.titleMedium.letterSpacing
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.5
    }

    ArticleMetaBar {
        width: parent.width
        name: newsHeader.articleState.bylineName
        avatarUrl: newsHeader.articleState.authorAvatarUrl
        dateLabel: newsHeader.articleState.dateLabel
        readingMinutes: newsHeader.articleState.readingMinutes
    }
}
