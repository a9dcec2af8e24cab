import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The body of one message: its text with tappable links, then its GIF, its image, its voice message,
// its video file and one card per video link, in one column 8 px apart (the video file and the cards
// always have that gap above them). Hosts give the media width of their window:
//   MessageRichContent { text: …; gifUrl: …; mediaWidth: RichContent.mediaWidthFor(Window.width) }
// The text is never read as markup: plain text, or, when it holds links, rich text made in C++ with
// every character escaped. Links, the image, the video file and the cards leave only as http, https
// or mailto links, to the system's browser.
ColumnLayout {
    id: root

    property string text
    property string gifUrl
    property string imageUrl
    property string videoUrl
    property string audioUrl
    property string videoFileUrl
    property real mediaWidth: 240
    /// The message is the one the keyboard is on: its links and its picture are Tab stops then
    /// (Enter or Space opens them), those of the other messages are not.
    property bool keyboardActive: false
    /// The link whose stop has the focus, "" when none has.
    property string focusedLink

    spacing: 0

    MessageRichContentParts {
        id: parts
        text: root.text
        gifUrl: root.gifUrl
        imageUrl: root.imageUrl
        videoUrl: root.videoUrl
        audioUrl: root.audioUrl
        videoFileUrl: root.videoFileUrl
    }

    readonly property bool hasGif: parts.gifSource !== ""
    readonly property bool hasImage: parts.imageSource !== ""
    readonly property bool hasAudio: parts.audioSource !== ""

    component VideoFileCard: FramedMedia {
        id: fileCard
        property string url
        property real mediaWidth: 240
        fill: "#1E1F22"
        implicitWidth: mediaWidth
        implicitHeight: RichContent.cardHeight(mediaWidth)
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Ouvrir la vidéo")

        Rectangle {
            anchors.fill: parent
            radius: fileCard.radius
            color: "#2B2D31"
            Column {
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    radius: 24
                    color: Qt.rgba(0x23 / 255, 0xA5 / 255, 0x5A / 255, 0.9)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "play_arrow"
                        size: 32
                        color: "white"
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Vidéo")
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.ExtraBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Cliquer pour ouvrir")
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.65)
                    font.pixelSize: 11
                }
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: RichContent.open(fileCard.url) }
    }

    component VideoCard: FramedMedia {
        id: card
        required property var modelData
        property real mediaWidth: 240
        fill: "#1E1F22"
        implicitWidth: mediaWidth
        implicitHeight: pictureArea.height + caption.height
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Ouvrir la vidéo %1").arg(card.modelData.label)

        // Its layers round the card's top corners themselves: each reaches a radius below the area,
        // which cuts that part off square above the caption.
        Item {
            id: pictureArea
            width: parent.width
            height: RichContent.cardHeight(card.mediaWidth)
            clip: true

            Rectangle {
                width: parent.width
                height: parent.height + card.radius
                radius: card.radius
                color: "#2B2D31"
                visible: thumbnail.status !== SitePicture.Ready
                AppIcon {
                    anchors.centerIn: parent
                    name: "videocam"
                    size: 40
                    color: Qt.rgba(1, 1, 1, 0.54)
                }
            }
            SitePicture {
                id: thumbnail
                anchors.fill: parent
                source: RichContent.isWebMedia(card.modelData.thumbnailUrl) ? card.modelData.thumbnailUrl : ""
                topRadius: card.radius
                visible: status === SitePicture.Ready
            }
            Rectangle {
                width: parent.width
                height: parent.height + card.radius
                radius: card.radius
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop {
                        position: pictureArea.height / (pictureArea.height + card.radius)
                        color: "#66000000"
                    }
                    GradientStop { position: 1; color: "#66000000" }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 48
                height: 48
                radius: 24
                color: Qt.rgba(0, 0, 0, 0.55)
                border.width: 1.5
                border.color: Qt.rgba(1, 1, 1, 0.85)
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_arrow"
                    size: 32
                    color: "white"
                }
            }
        }
        RowLayout {
            id: caption
            y: pictureArea.height
            width: parent.width
            height: 34
            spacing: 8
            AppIcon {
                Layout.leftMargin: 10
                name: "play_circle"
                size: 16
                color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.95)
            }
            Text {
                Layout.fillWidth: true
                text: card.modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "white"
                font.pixelSize: 13
                font.weight: Font.Bold
            }
            AppIcon {
                Layout.rightMargin: 10
                name: "open_in_new"
                size: 13
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: RichContent.open(card.modelData.url) }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    // The text: plain, or, when it links, through the one rich-text sanitiser.
    Text {
        objectName: "messageText"
        Layout.fillWidth: true
        visible: parts.hasText && !parts.hasLinks
        text: visible ? parts.shownText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurface
        font.pixelSize: 14
    }
    Loader {
        Layout.fillWidth: true
        active: parts.hasText && parts.hasLinks
        visible: active
        sourceComponent: HtmlRichTextView {
            objectName: "messageText"
            html: parts.shownText
            paragraphGap: 0
            font.pixelSize: 14
            linkHandler: url => RichContent.open(url)
            FocusMark {
                shown: root.focusedLink !== ""
                background: ZentroviaTheme.pageBackground
                cornerRadius: 4
            }
        }
    }
    // One stop per link: the text is ringed and the focused link's address is written under it.
    Repeater {
        model: root.keyboardActive ? parts.links : []
        delegate: Item {
            id: linkStop
            required property string modelData
            objectName: "messageLinkStop"
            Layout.preferredHeight: 0
            Layout.preferredWidth: 0
            activeFocusOnTab: true
            onActiveFocusChanged: {
                if (activeFocus)
                    root.focusedLink = linkStop.modelData;
                else if (root.focusedLink === linkStop.modelData)
                    root.focusedLink = "";
            }
            Accessible.role: Accessible.Link
            Accessible.name: qsTr("Lien %1").arg(linkStop.modelData)
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Accessible.onPressAction: RichContent.open(linkStop.modelData)
            Keys.onReturnPressed: RichContent.open(linkStop.modelData)
            Keys.onEnterPressed: RichContent.open(linkStop.modelData)
            Keys.onSpacePressed: RichContent.open(linkStop.modelData)
        }
    }
    Text {
        objectName: "messageFocusedLink"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: root.focusedLink !== ""
        text: root.focusedLink
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        color: ZentroviaTheme.primary
        font.pixelSize: 12
        Accessible.ignored: true
    }

    // Media blocks are made only for the media a message has: a tile in a long list stays light.
    Loader {
        objectName: "messageGif"
        active: root.hasGif
        visible: active
        Layout.topMargin: parts.hasText ? 8 : 0
        sourceComponent: BoundedNetworkImage {
            url: parts.gifSource
            isGif: true
            maxWidth: root.mediaWidth
            maxHeight: RichContent.gifMaxHeight(root.mediaWidth)
        }
    }

    Loader {
        objectName: "messageImage"
        active: root.hasImage
        visible: active
        Layout.topMargin: parts.hasText || root.hasGif ? 8 : 0
        sourceComponent: BoundedNetworkImage {
            objectName: "messageImageButton"
            url: parts.imageSource
            maxWidth: root.mediaWidth
            maxHeight: RichContent.imageMaxHeight(root.mediaWidth)
            activeFocusOnTab: root.keyboardActive
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Image jointe")
            Accessible.description: qsTr("Ouvrir l’image")
            Accessible.focusable: root.keyboardActive
            Accessible.focused: activeFocus
            Accessible.onPressAction: RichContent.open(parts.imageSource)
            Keys.onReturnPressed: RichContent.open(parts.imageSource)
            Keys.onEnterPressed: RichContent.open(parts.imageSource)
            Keys.onSpacePressed: RichContent.open(parts.imageSource)
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: RichContent.open(parts.imageSource) }
            FocusMark {
                background: ZentroviaTheme.pageBackground
                cornerRadius: 8
            }
        }
    }

    Loader {
        objectName: "messageVoice"
        active: root.hasAudio
        visible: active
        Layout.topMargin: parts.hasText || root.hasGif || root.hasImage ? 8 : 0
        sourceComponent: AudioMessagePlayer {
            width: RichContent.voiceWidth(root.mediaWidth)
            url: parts.audioSource
        }
    }

    Loader {
        objectName: "messageVideoFile"
        active: parts.videoFileSource !== ""
        visible: active
        Layout.topMargin: 8
        sourceComponent: VideoFileCard {
            url: parts.videoFileSource
            mediaWidth: root.mediaWidth
        }
    }
    // qmllint enable unqualified

    Repeater {
        model: parts.videoCards
        delegate: VideoCard {
            Layout.topMargin: 8
            // qmllint disable unqualified
            mediaWidth: root.mediaWidth
            // qmllint enable unqualified
        }
    }
}
