import QtQuick
import Zentrovia.Widgets

// A video of the article as a card: its thumbnail (16:9, corners 10) with a play badge; a press
// asks to open its watch page (`openRequested`), which the page hands to the browser.
Item {
    id: embed

    property string videoId
    property string thumbnail

    signal openRequested

    implicitHeight: Math.round(width * 9 / 16) + 10

    Item {
        id: card
        width: parent.width
        height: Math.round(width * 9 / 16)

        SiteImage {
            id: thumbnail
            objectName: "videoThumbnail"
            anchors.fill: parent
            source: embed.thumbnail
            cover: true
            radius: 10
            fallback: Rectangle {
                objectName: "videoThumbnailFallback"
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.87)
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_circle_filled"
                    size: 64
                    color: "white"
                }
            }
        }

        // The fallback carries its own play icon.
        Rectangle {
            visible: !thumbnail.failed
            anchors.centerIn: parent
            width: 64
            height: 64
            radius: 32
            color: Qt.rgba(0, 0, 0, 0.35)
            AppIcon {
                anchors.centerIn: parent
                name: "play_arrow"
                size: 36
                color: "white"
            }
        }

        MouseArea {
            objectName: "videoCardArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: embed.openRequested()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Lire la vidéo")
            Accessible.onPressAction: embed.openRequested()
        }
    }
}
