import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Voice
import Zentrovia.Messenger

// A channel opened as a page of its own (narrow layout): the channel's icon and name in the bar, its
// voice or text pane below. Each opening is a new page, so each starts a fresh pane.
Page {
    id: page
    objectName: "ChannelChatPage"

    property var channelId: 0
    property string name
    property string iconKey
    property int userLimit: 0
    property string type: "text"
    property bool canPin: false

    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }

    header: ToolBar {
        height: ZentroviaTheme.appBarHeight
        background: Rectangle {
            color: ZentroviaTheme.appBarBackground
        }
        BarFocusMark {}
        ToolButton {
            id: back
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppNavigator.pop()
            Accessible.name: qsTr("Retour")
            contentItem: AppIcon {
                name: "arrow_back"
                size: 24
                color: "#F7F9FC"
            }
            PlainToolTip {
                text: qsTr("Retour")
            }
        }
        Row {
            anchors.left: back.right
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: ChannelIcons.glyph(page.iconKey, page.type === "voice")
                size: 20
                color: "#F7F9FC"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28
                text: page.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#F7F9FC"
                font.pixelSize: 16
                font.weight: Font.ExtraBold
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: page.type === "voice" ? voicePane : textPane
    }
    // qmllint disable unqualified
    Component {
        id: voicePane
        VoiceChannelPane {
            channelId: page.channelId
            name: page.name
            iconKey: page.iconKey
            userLimit: page.userLimit
        }
    }
    Component {
        id: textPane
        TextChannelPane {
            channelId: page.channelId
            name: page.name
            iconKey: page.iconKey
            canPin: page.canPin
        }
    }
    // qmllint enable unqualified
}
