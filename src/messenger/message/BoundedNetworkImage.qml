import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A GIF or an image of a message at a size made from its own: aspect kept, within maxWidth ×
// maxHeight, enlarged by a quarter at most. While it loads, an empty area with a small spinner;
// when it fails (or is not an http(s) picture), a grey box with a GIF or broken-picture icon. The
// picture that measured is the one drawn: no second fetch, no blank frame. Stills are decoded at
// the bounds (in device pixels) at most; GIFs play while on screen.
Item {
    id: root

    property string url
    property real maxWidth: 240
    property real maxHeight: 180
    property bool isGif: false

    // Stills are decoded at the bounds in device pixels at most: a bigger texture only costs.
    readonly property real pixelRatio: Math.max(1, Screen.devicePixelRatio)
    readonly property bool animated: isGif || /\.gif($|[?#])/i.test(url)
    readonly property bool loadable: RichContent.isWebMedia(url)
    readonly property bool failed: !loadable || (animated ? moving.status === SiteAnimation.Error
                                                          : still.status === SitePicture.Error)
    readonly property bool loaded: !failed && (animated ? moving.status === SiteAnimation.Ready
                                                        : still.status === SitePicture.Ready)
    readonly property size shown: loaded
        ? RichContent.displaySize(animated ? moving.pictureSize.width : still.pictureSize.width,
                                  animated ? moving.pictureSize.height : still.pictureSize.height, maxWidth, maxHeight)
        : Qt.size(0, 0)

    implicitWidth: loaded ? shown.width : maxWidth * 0.55
    implicitHeight: loaded ? shown.height : (failed ? 100 : maxHeight * 0.45)

    Rectangle {
        objectName: "mediaFailed"
        anchors.fill: parent
        visible: root.failed
        radius: 8
        // A tint of the theme's ink: black tints vanished on the dark surfaces.
        readonly property color ink: ZentroviaTheme.onSurface
        color: Qt.rgba(ink.r, ink.g, ink.b, 0.10)
        border.width: 1
        border.color: Qt.rgba(ink.r, ink.g, ink.b, 0.18)
        AppIcon {
            anchors.centerIn: parent
            name: root.isGif ? "gif" : "broken_image"
            size: 28
            color: Qt.rgba(parent.ink.r, parent.ink.g, parent.ink.b, 0.6)
        }
    }

    BusyIndicator {
        Material.accent: ZentroviaTheme.progressIndicator
        objectName: "mediaLoading"
        anchors.centerIn: parent
        visible: !root.failed && !root.loaded
        running: visible
        width: 22
        height: 22
        padding: 0
    }

    FramedMedia {
        anchors.fill: parent
        visible: root.loaded
        // Decoded at the box in device pixels at most; the picture shown stays while a new size decodes.
        SitePicture {
            id: still
            anchors.fill: parent
            source: root.loadable && !root.animated ? root.url : ""
            topRadius: 8
            bottomRadius: 8
        }
        // Frames decoded at the bounds at most, kept within limits, and advancing only on screen.
        SiteAnimation {
            id: moving
            objectName: "messageAnimation"
            anchors.fill: parent
            source: root.loadable && root.animated ? root.url : ""
            sourceSize.width: Math.ceil(root.maxWidth * root.pixelRatio)
            sourceSize.height: Math.ceil(root.maxHeight * root.pixelRatio)
            playing: root.loaded && root.visible
            radius: 8
        }
    }
}
