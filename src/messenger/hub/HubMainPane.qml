import QtQuick
import Zentrovia.Theme
import Zentrovia.Voice
import Zentrovia.Messenger

// The wide layout's main pane, by the hub's selection: the directory, the private messages, the
// prompt to choose a channel, or the selected channel's voice or text pane. Each channel gets a pane
// of its own (keyed by its id); a replaced pane is destroyed.
Rectangle {
    id: mainPane
    objectName: "hubMainPane"

    required property MessengerHubScreenState hubState
    readonly property Item pane: keyed.item

    signal createServer
    signal joinViaInvite

    color: ZentroviaTheme.surface

    // The selected channel's fields, followed only while that channel is still the selected one.
    function channelFields(channelId) {
        const state = hubState
        const last = {
            name: state.selectedChannelName,
            icon: state.selectedChannelIcon,
            limit: state.selectedChannelUserLimit
        }
        const mine = () => state.selectedChannelId === channelId
        return {
            channelId: channelId,
            name: Qt.binding(() => mine() ? (last.name = state.selectedChannelName) : last.name),
            iconKey: Qt.binding(() => mine() ? (last.icon = state.selectedChannelIcon) : last.icon),
            userLimit: Qt.binding(() => mine() ? (last.limit = state.selectedChannelUserLimit) : last.limit)
        }
    }

    function buildPane(parent) {
        switch (hubState.mainPane) {
        case MessengerHubScreenState.DirectoryPane: {
            const pane = directoryPane.createObject(parent, { hubState: hubState })
            pane.createServer.connect(mainPane.createServer)
            pane.joinViaInvite.connect(mainPane.joinViaInvite)
            return pane
        }
        case MessengerHubScreenState.PrivateMessagesPane:
            return privateMessages.createObject(parent, { wide: true, embedded: true })
        case MessengerHubScreenState.NoChannelPane:
            return noChannel.createObject(parent)
        case MessengerHubScreenState.VoicePane:
            return voicePane.createObject(parent, channelFields(hubState.selectedChannelId))
        default: {
            const fields = channelFields(hubState.selectedChannelId)
            delete fields.userLimit
            fields.canPin = Qt.binding(() => mainPane.hubState.canManage)
            return textPane.createObject(parent, fields)
        }
        }
    }

    KeyedPane {
        id: keyed
        anchors.fill: parent
        key: mainPane.hubState.mainPaneKey
        onBuild: keyed.show(mainPane.buildPane(keyed))
    }

    Component {
        id: directoryPane
        MessengerDirectoryPane {}
    }
    Component {
        id: privateMessages
        PrivateMessagesScreen {}
    }
    Component {
        id: noChannel
        Item {
            objectName: "chooseChannel"
            Text {
                anchors.centerIn: parent
                text: qsTr("Choisissez un salon")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.6
                font.pixelSize: 15
            }
        }
    }
    Component {
        id: voicePane
        VoiceChannelPane {}
    }
    Component {
        id: textPane
        TextChannelPane {}
    }
}
