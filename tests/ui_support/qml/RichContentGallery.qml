import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Messenger
import Zentrovia.Shell

// Gallery: message bodies with every medium, at the media width of the window.
Item {
    id: gallery
    property string origin
    readonly property real mediaWidth: RichContent.mediaWidthFor(width)

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.canvas
    }

    AppWindowChrome {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: ZentroviaTheme.surface
            Flickable {
                anchors.fill: parent
                anchors.margins: 16
                contentHeight: grid.implicitHeight
                clip: true
                GridLayout {
                    id: grid
                    width: parent.width
                    columns: 3
                    columnSpacing: 24
                    rowSpacing: 24

                    MessageRichContent {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: gallery.mediaWidth + 20
                        text: "Regardez ça (https://www.zentrovia.fr/tests/elden-ring). Et <b>ça</b> aussi :\nhttps://www.zentrovia.fr/agenda, c’est <img src=x> drôle."
                        gifUrl: gallery.origin !== "" ? gallery.origin + "/wp-content/uploads/zvr-demo/bravo.gif" : ""
                        imageUrl: gallery.origin !== "" ? gallery.origin + "/wp-content/uploads/2024/03/capture-1200x675.jpg" : ""
                        audioUrl: gallery.origin !== "" ? gallery.origin + "/wp-content/uploads/zvr/voice-demo.wav" : ""
                        mediaWidth: gallery.mediaWidth
                    }
                    MessageRichContent {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: gallery.mediaWidth + 20
                        text: "Suite : deux liens vers une vidéo https://youtu.be/dQw4w9WgXcQ et https://www.youtube.com/watch?v=dQw4w9WgXcQ."
                        videoFileUrl: gallery.origin + "/wp-content/uploads/zvr/clip-1.mp4"
                        videoUrl: "https://vimeo.com/76979871"
                        mediaWidth: gallery.mediaWidth
                    }
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 24
                        MessageRichContent {
                            Layout.preferredWidth: gallery.mediaWidth + 20
                            text: "Image introuvable et lien file:"
                            imageUrl: "file:///etc/passwd"
                            mediaWidth: gallery.mediaWidth
                        }
                        MessageRichContent {
                            Layout.preferredWidth: gallery.mediaWidth + 20
                            text: "   "
                            gifUrl: gallery.origin !== "" ? gallery.origin + "/wp-content/uploads/zvr-demo/manette.gif" : ""
                            mediaWidth: gallery.mediaWidth
                        }
                    }
                }
            }
        }
    }
}
