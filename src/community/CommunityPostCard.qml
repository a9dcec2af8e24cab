import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// One post of the community feed, laid out from what C++ worked out of it (communityPostParts):
// the author's header, then as the post carries them a life-event banner, the mood and activity
// band, one content block (text on a gradient, the post's HTML or its plain text), the picture, the
// GIF, the YouTube preview or a video line, the shared article, keyword chips and the like line.
// Every site and member text is plain text; the HTML goes only through HtmlRichTextView; every
// picture is a SiteImage (only http and https addresses load).
//
//   CommunityPostCard {
//       width: 600
//       post: model.post                            // communityPostParts
//       onOpenAuthor: host.openAuthor(post)         // only for a post whose author can be opened
//       onOpenYoutube: videoId => host.openYoutube(videoId)
//   }
// Links of the HTML and the shared article go to CommunityPostLinks.openUrl.
Rectangle {
    id: card

    property communityPostParts post
    readonly property color brandOrange: ZentroviaTheme.primary
    readonly property real contentWidth: width - 2 * padding
    readonly property real padding: 14

    signal openAuthor
    signal openYoutube(string videoId)

    implicitHeight: column.implicitHeight + 2 * padding
    radius: ZentroviaTheme.cardRadius
    color: ZentroviaTheme.cardColor
    border.color: ZentroviaTheme.cardBorder
    border.width: 1

    // A picture at its natural size, scaled down to the card's width; a box of the card's width,
    // 140 high, with `failedIcon` when it cannot be shown.
    component PostPicture: Item {
        id: picture

        property string source
        property string failedIcon: "broken_image"
        readonly property alias ready: image.ready
        readonly property alias failed: image.failed
        // The picture's own size, taken once it is known. Latched outside the bindings: the
        // picture reloads when its width changes, and that must not feed back into the width.
        property size natural

        implicitHeight: image.ready ? image.height : (image.failed ? 140 : Math.round(width * 9 / 16))

        Rectangle {
            anchors.fill: parent
            visible: !image.ready
            radius: 10
            color: ZentroviaTheme.surfaceContainerHighest

            AppIcon {
                anchors.centerIn: parent
                visible: image.failed
                name: picture.failedIcon
                size: 32
                color: ZentroviaTheme.onSurfaceVariant
                opacity: 0.7
            }
        }

        SiteImage {
            id: image
            objectName: "postPicture"
            width: picture.natural.width > 0 ? Math.min(picture.width, picture.natural.width) : picture.width
            height: picture.natural.width > 0 ? width * picture.natural.height / picture.natural.width : picture.height
            naturalHeight: true
            radius: 10
            source: picture.source
            onPictureSizeChanged: latch.restart()
        }

        Timer {
            id: latch
            interval: 0
            onTriggered: {
                if (image.pictureSize.width > 0)
                    picture.natural = image.pictureSize
            }
        }
    }

    component LifeEventBanner: Rectangle {
        id: banner
        property communityPostParts post
        implicitHeight: bannerColumn.implicitHeight
        radius: 12
        color: ZentroviaTheme.surfaceContainerHighest
        border.color: ZentroviaTheme.divider
        border.width: 1

        ColumnLayout {
            id: bannerColumn
            width: parent.width
            spacing: 0

            // A picture that fails to load leaves its space empty.
            SiteImage {
                objectName: "lifeEventImage"
                visible: banner.post.lifeEventImage !== ""
                Layout.fillWidth: true
                Layout.preferredHeight: Math.round(width * 9 / 16)
                topRadius: 12
                bottomRadius: 0
                source: banner.post.lifeEventImage
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4

                Text {
                    text: qsTr("Événement marquant")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.primary
                    font.pixelSize: ZentroviaTheme.labelMedium.size
                    font.weight: 700
                }
                Text {
                    objectName: "lifeEventLabel"
                    Layout.fillWidth: true
                    text: banner.post.lifeEventLabel
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleMedium.size
                    font.weight: 800
                }
                Text {
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: banner.post.lifeEventDetail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.bodyMedium.size
                }
                Text {
                    visible: text !== ""
                    text: banner.post.lifeEventDate
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: ZentroviaTheme.labelSmall.size
                }
            }
        }
    }

    component MoodActivityBand: Rectangle {
        id: band
        property communityPostParts post
        implicitHeight: lines.implicitHeight + 20
        radius: 10
        color: ZentroviaTheme.surfaceContainerHighest

        ColumnLayout {
            id: lines
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 4

            Repeater {
                model: band.post.moodLines

                Text {
                    required property var modelData
                    objectName: "moodLine"
                    Layout.fillWidth: true
                    text: modelData.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: modelData.style === "small" ? ZentroviaTheme.bodySmall.size : ZentroviaTheme.bodyMedium.size
                    font.weight: modelData.style === "strong" ? 600 : 400
                }
            }
        }
    }

    component TextBgBlock: Item {
        id: textBlock
        property communityPostParts post
        implicitHeight: Math.max(160, gradientText.implicitHeight + 40)

        DiagonalGradient {
            objectName: "textBackground"
            anchors.fill: parent
            radius: 12
            colors: textBlock.post.gradientColors
        }

        Text {
            id: gradientText
            objectName: "gradientText"
            anchors.centerIn: parent
            width: parent.width - 40
            text: textBlock.post.contentText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.25
            color: textBlock.post.gradientDarkText ? "#0F172A" : "#FFFFFF"
            // A soft shadow one pixel below the white text.
            style: textBlock.post.gradientDarkText ? Text.Normal : Text.Raised
            styleColor: "#38000000"
            font.pixelSize: ZentroviaTheme.titleLarge.size
            font.weight: 800
        }
    }

    component YoutubePreview: Item {
        id: preview
        property communityPostParts post
        signal opened(string videoId)
        implicitHeight: Math.round(width * 9 / 16)
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Lire la vidéo")
        Accessible.onPressAction: preview.opened(preview.post.youtubeId)
        Keys.onReturnPressed: preview.opened(preview.post.youtubeId)
        Keys.onEnterPressed: preview.opened(preview.post.youtubeId)
        Keys.onSpacePressed: preview.opened(preview.post.youtubeId)

        FocusMark {
            cornerRadius: 10
        }

        SiteImage {
            objectName: "youtubeThumbnail"
            anchors.fill: parent
            radius: 10
            source: preview.post.youtubeThumbnail
            fallback: Component {
                ImageFallback {
                    radius: 10
                    icon: ""
                }
            }
        }

        Rectangle {
            anchors.centerIn: parent
            width: 58
            height: 58
            radius: 29
            color: "#59000000"

            AppIcon {
                anchors.centerIn: parent
                name: "play_arrow"
                size: 34
                color: "#FFFFFF"
            }
        }

        TapHandler {
            onTapped: preview.opened(preview.post.youtubeId)
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    component SharedArticleCard: Rectangle {
        id: article
        property communityPostParts post
        implicitHeight: articleColumn.implicitHeight
        radius: 12
        color: ZentroviaTheme.surfaceContainerHighest
        readonly property bool opens: article.post.sharedArticleUrl !== ""
        activeFocusOnTab: opens
        Accessible.role: opens ? Accessible.Link : Accessible.StaticText
        Accessible.name: article.post.sharedArticleUnavailable ? unavailable.text : article.post.sharedArticleTitle
        Accessible.onPressAction: if (opens) CommunityPostLinks.openUrl(article.post.sharedArticleUrl)
        Keys.onReturnPressed: if (opens) CommunityPostLinks.openUrl(article.post.sharedArticleUrl)
        Keys.onEnterPressed: if (opens) CommunityPostLinks.openUrl(article.post.sharedArticleUrl)
        Keys.onSpacePressed: if (opens) CommunityPostLinks.openUrl(article.post.sharedArticleUrl)

        FocusMark {
            cornerRadius: 12
        }

        ColumnLayout {
            id: articleColumn
            width: parent.width
            spacing: 0

            SiteImage {
                objectName: "sharedArticleImage"
                visible: article.post.sharedArticleImage !== ""
                Layout.fillWidth: true
                Layout.preferredHeight: Math.round(width * 9 / 16)
                topRadius: 12
                bottomRadius: 0
                source: article.post.sharedArticleImage
                fallback: Component {
                    ImageFallback {
                        color: "transparent"
                        icon: "article"
                    }
                }
            }

            // A share whose article the site could not give would otherwise be an empty box.
            RowLayout {
                objectName: "sharedArticleUnavailable"
                visible: article.post.sharedArticleUnavailable
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 8

                AppIcon {
                    name: "article"
                    size: 20
                    color: ZentroviaTheme.onSurfaceVariant
                }
                Text {
                    id: unavailable
                    Layout.fillWidth: true
                    text: qsTr("Article indisponible : il a peut-être été retiré du site.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: ZentroviaTheme.bodySmall.size
                }
            }

            ColumnLayout {
                visible: !article.post.sharedArticleUnavailable
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4

                Text {
                    text: article.post.sharedArticleLabel
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.primary
                    font.pixelSize: ZentroviaTheme.labelSmall.size
                    font.weight: 800
                    font.letterSpacing: 0.4
                }
                Text {
                    Layout.fillWidth: true
                    text: article.post.sharedArticleTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleSmall.size
                    font.weight: 800
                }
                Text {
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: article.post.sharedArticleExcerpt
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: ZentroviaTheme.bodySmall.size
                }
            }
        }

        TapHandler {
            enabled: article.opens
            onTapped: CommunityPostLinks.openUrl(article.post.sharedArticleUrl)
        }
        HoverHandler {
            cursorShape: article.post.sharedArticleUrl !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.contentWidth
        spacing: 10

        // The author's picture, name and date: one stop that opens the author's profile (an item
        // round the row, so that the focus ring is not one of the row's laid-out cells).
        Item {
            id: authorRow
            objectName: "postAuthorRow"
            Layout.fillWidth: true
            implicitWidth: authorRowLayout.implicitWidth
            implicitHeight: authorRowLayout.implicitHeight
            activeFocusOnTab: card.post.opensAuthor
            Accessible.role: card.post.opensAuthor ? Accessible.Button : Accessible.StaticText
            Accessible.name: card.post.opensAuthor
                             ? qsTr("%1, %2 : voir son profil").arg(card.post.authorName).arg(card.post.date)
                             : card.post.authorName + ", " + card.post.date
            Accessible.onPressAction: if (card.post.opensAuthor) card.openAuthor()
            Keys.onReturnPressed: if (card.post.opensAuthor) card.openAuthor()
            Keys.onEnterPressed: if (card.post.opensAuthor) card.openAuthor()
            Keys.onSpacePressed: if (card.post.opensAuthor) card.openAuthor()

            FocusMark {}
            TapHandler {
                enabled: card.post.opensAuthor
                onTapped: card.openAuthor()
            }
            HoverHandler {
                cursorShape: card.post.opensAuthor ? Qt.PointingHandCursor : Qt.ArrowCursor
            }

            RowLayout {
                id: authorRowLayout
                anchors.fill: parent
                spacing: 10

                Rectangle {
                    objectName: "postAvatar"
                    Accessible.ignored: true
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: ZentroviaTheme.primaryContainer

                    AppIcon {
                        anchors.centerIn: parent
                        visible: !avatar.ready
                        name: "person"
                        size: 26
                        color: ZentroviaTheme.onPrimaryContainer
                    }
                    SiteImage {
                        id: avatar
                        anchors.fill: parent
                        radius: 22
                        source: card.post.avatarUrl
                    }
                }

                ColumnLayout {
                    objectName: "postAuthor"
                    Accessible.ignored: true
                    Layout.fillWidth: true
                    spacing: 1

                    Text {
                        objectName: "authorName"
                        Layout.fillWidth: true
                        text: card.post.authorName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: ZentroviaTheme.titleMedium.size
                        font.weight: 700
                    }
                    Text {
                        Layout.fillWidth: true
                        text: card.post.date
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ZentroviaTheme.onSurfaceVariant
                        font.pixelSize: ZentroviaTheme.labelSmall.size
                    }
                }
            }
        }

        // The blocks are made only for the posts that have them; their components read the card.
        // qmllint disable unqualified
        Loader {
            Layout.fillWidth: true
            active: card.post.hasLifeEvent
            visible: active
            sourceComponent: LifeEventBanner {
                post: card.post
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.moodLines.length > 0
            visible: active
            sourceComponent: MoodActivityBand {
                post: card.post
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.contentKind === "gradient"
            visible: active
            sourceComponent: TextBgBlock {
                post: card.post
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.contentKind === "html"
            visible: active
            sourceComponent: HtmlRichTextView {
                objectName: "postHtml"
                html: card.post.contentHtml
                linkColor: card.brandOrange
                paragraphGap: 6
                linkHandler: link => CommunityPostLinks.openUrl(link)
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.contentKind === "text"
            visible: active
            sourceComponent: Text {
                objectName: "postText"
                text: card.post.contentText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.imageUrl !== ""
            visible: active
            sourceComponent: PostPicture {
                objectName: "postImage"
                source: card.post.imageUrl
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.gifUrl !== ""
            visible: active
            sourceComponent: PostPicture {
                objectName: "postGif"
                source: card.post.gifUrl
                failedIcon: "gif"
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.youtubeId !== ""
            visible: active
            sourceComponent: YoutubePreview {
                objectName: "youtubePreview"
                post: card.post
                onOpened: videoId => card.openYoutube(videoId)
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.videoLine !== ""
            visible: active
            sourceComponent: Text {
                objectName: "videoLine"
                text: card.post.videoLine
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: ZentroviaTheme.onSurfaceVariant
                font.pixelSize: ZentroviaTheme.bodySmall.size
            }
        }

        Loader {
            Layout.fillWidth: true
            active: card.post.hasSharedArticle
            visible: active
            sourceComponent: SharedArticleCard {
                objectName: "sharedArticle"
                post: card.post
            }
        }

        // qmllint enable unqualified

        Flow {
            objectName: "keywordChips"
            visible: card.post.keywordChips.length > 0
            Layout.fillWidth: true
            spacing: 6

            Repeater {
                model: card.post.keywordChips

                Rectangle {
                    required property string modelData
                    implicitWidth: chipText.implicitWidth + 16
                    implicitHeight: chipText.implicitHeight + 8
                    radius: 8
                    color: ZentroviaTheme.surfaceContainerHigh
                    border.color: ZentroviaTheme.outlineVariant
                    border.width: 1

                    Text {
                        id: chipText
                        objectName: "keywordChip"
                        anchors.centerIn: parent
                        text: parent.modelData
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: 12
                    }
                }
            }
        }

        Text {
            objectName: "likesLine"
            text: card.post.likesLine
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.labelMedium.size
            font.weight: ZentroviaTheme.labelMedium.weight
        }
    }
}
