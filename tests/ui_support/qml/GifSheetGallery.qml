import QtQuick
import Zentrovia.Theme
import Zentrovia.Messenger
import Zentrovia.Shell

// Gallery: the GIF sheet, open on the answer to the empty query.
Item {
    id: gallery
    property string origin
    property QtObject channelHost
    property QtObject conversationHost

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.canvas
    }

    AppWindowChrome {
        id: chrome
        anchors.fill: parent
        Rectangle {
            id: page
            anchors.fill: parent
            color: ZentroviaTheme.surface
            MessageComposerBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                host: gallery.channelHost
                sheetArea: page
                hintText: qsTr("Envoyer un message dans #général")
            }
        }
    }
    Timer {
        interval: 100
        running: true
        onTriggered: bar.openGifSheet()
    }
}
