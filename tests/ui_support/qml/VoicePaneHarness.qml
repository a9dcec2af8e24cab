import QtQuick
import Zentrovia.Theme
import Zentrovia.Voice

// Test and screenshot harness of the voice-channel pane: one pane for the channel the test names,
// on the page background, built again (as the hub does for another channel) when `channelId` changes.
Rectangle {
    id: harness

    property var channelId: 12
    property string name: "Taverne vocale"
    property string iconKey: "headphones"
    property int userLimit: 0
    readonly property var pane: loader.item

    color: ZentroviaTheme.pageBackground

    onChannelIdChanged: {
        loader.active = false
        loader.active = true
    }

    // qmllint disable unqualified
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: VoiceChannelPane {
            channelId: harness.channelId
            name: harness.name
            iconKey: harness.iconKey
            userLimit: harness.userLimit
        }
    }
    // qmllint enable unqualified
}
