import QtQuick
import Zentrovia.Widgets

// The brand logo of page headers: the logo image the site publishes (fetched once per run), else the
// logo asset, else the brand word.
Item {
    id: logoTitle

    // `height` is the logo's height; the width follows the image.
    implicitHeight: 28
    implicitWidth: remote.visible ? remote.width : asset.visible ? asset.paintedWidth : word.implicitWidth

    readonly property bool remoteShown: remote.visible

    Component.onCompleted: BrandingLogo.ensureRequested()

    // Fetched and decoded off the window's thread; a site that cannot be reached leaves the asset.
    SitePicture {
        id: remote
        height: logoTitle.height
        // A box to decode into until the picture's own proportions are known.
        width: pictureSize.height > 0 ? pictureSize.width * logoTitle.height / pictureSize.height
                                      : logoTitle.height * 4
        anchors.centerIn: parent
        cover: false
        source: BrandingLogo.url
        visible: BrandingLogo.url !== "" && status === SitePicture.Ready
    }

    Image {
        id: asset
        height: logoTitle.height
        anchors.centerIn: parent
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        source: "qrc:/assets/zentrovia_logo.png"
        sourceSize.height: Math.ceil(logoTitle.height * 2)
        visible: !remote.visible && status !== Image.Error
    }

    Text {
        id: word
        objectName: "logoWord"
        anchors.centerIn: parent
        visible: !remote.visible && asset.status === Image.Error
        text: qsTr("Zentrovia")
        textFormat: Text.PlainText
        color: "#F7F9FC"
        font.pixelSize: 0.42 * logoTitle.height
        font.weight: Font.ExtraBold
        font.letterSpacing: 0.3
    }
}
