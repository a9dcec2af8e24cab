import QtQuick
import Zentrovia.Widgets

// A site or member picture (SitePicture): loaded only from an absolute http or https address,
// covering its box or fitting inside it, its corners rounded on the picture itself, decoded at
// most at the shown size. `fallback` stands in while there is nothing to show: no address, a
// refused one or a failed load.
Item {
    id: root

    property string source
    /// true: the picture covers the box, cropped; false: it fits inside the box.
    property bool cover: true
    property real radius: 0
    property real topRadius: radius
    property real bottomRadius: radius
    /// The height follows the picture's proportions at the given width (leave `height` unset, or
    /// bind it to `implicitHeight`).
    property bool naturalHeight: false
    property Component fallback: null

    readonly property string address: SiteText.imageAddress(source)
    readonly property bool ready: picture.status === SitePicture.Ready
    readonly property bool loading: address !== "" && (picture.status === SitePicture.Loading || picture.status === SitePicture.Null)
    readonly property bool failed: address === "" || picture.status === SitePicture.Error
    /// The picture's own size once known; empty before.
    readonly property size pictureSize: Qt.size(picture.pictureSize.width, picture.pictureSize.height)
    /// Width over height of the picture once known; 0 before.
    readonly property real aspectRatio: picture.pictureSize.height > 0 ? picture.pictureSize.width / picture.pictureSize.height : 0

    implicitHeight: naturalHeight && aspectRatio > 0 ? width / aspectRatio : 0

    SitePicture {
        id: picture
        objectName: "sitePicture"
        anchors.fill: parent
        visible: root.ready
        source: root.address
        cover: root.cover
        topRadius: root.topRadius
        bottomRadius: root.bottomRadius
        naturalHeight: root.naturalHeight
    }

    Loader {
        anchors.fill: parent
        active: root.failed && root.fallback !== null
        sourceComponent: root.fallback
    }
}
