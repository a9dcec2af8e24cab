import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Messenger
import Zentrovia.Shell

// Gallery: the composer's states, in a text channel (voice and video offered) and in a private
// conversation (neither).
Item {
    id: gallery
    property string origin
    property QtObject channelHost
    property QtObject conversationHost

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.canvas
    }


    component Caption: Text {
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        opacity: 0.6
        font.pixelSize: 12
        Layout.topMargin: 10
    }

    AppWindowChrome {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: ZentroviaTheme.surface
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 4

                Caption { text: "Salon, vide : le micro en dernier" }
                MessageComposerBar {
                    Layout.fillWidth: true
                    host: gallery.channelHost
                    hintText: qsTr("Envoyer un message dans #général")
                }
                Caption { text: "Un lien vidéo en tête du texte" }
                MessageComposerBar {
                    id: withLink
                    Layout.fillWidth: true
                    host: gallery.channelHost
                    hintText: qsTr("Envoyer un message dans #général")
                }
                Caption { text: "Un GIF en attente" }
                MessageComposerBar {
                    id: withGif
                    Layout.fillWidth: true
                    host: gallery.channelHost
                    hintText: qsTr("Envoyer un message dans #général")
                }
                Caption { text: "Enregistrement en cours" }
                MessageComposerBar {
                    id: recording
                    Layout.fillWidth: true
                    host: gallery.channelHost
                    hintText: qsTr("Envoyer un message dans #général")
                }
                Caption { text: "Conversation privée, avec du texte" }
                MessageComposerBar {
                    id: privateBar
                    Layout.fillWidth: true
                    host: gallery.conversationHost
                    hintText: qsTr("Votre message…")
                }
                Caption { text: "Conversation privée, vide : pas de micro" }
                MessageComposerBar {
                    Layout.fillWidth: true
                    host: gallery.conversationHost
                    hintText: qsTr("Votre message…")
                }
                Item { Layout.fillHeight: true }
            }
        }
    }

    // The hosts arrive once the gallery is loaded; the states are set up then.
    Timer {
        interval: 50
        running: true
        onTriggered: {
            withLink.composerState.insertEmojiAt("Regardez https://www.youtube.com/watch?v=dQw4w9WgXcQ", -1, -1)
            withGif.composerState.chooseGif("https://gifs.example/bravo.gif")
            recording.composerState.toggleRecord()
            privateBar.composerState.insertEmojiAt("On se voit ce soir ? 🎮", -1, -1)
        }
    }
}
