import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Voice
import Zentrovia.Messenger

// The open server's column: its banner with the server's actions, the text channels, the voice
// channels with the members sitting in each, and in the wide layout the member's status bar.
Rectangle {
    id: sidebar
    objectName: "channelsSidebar"

    required property MessengerHubScreenState hubState
    property bool wide: true
    /// The member's status bar, placed at the foot in the wide layout.
    property Component statusBar

    color: ZentroviaTheme.surfaceContainerLow

    component SectionHeader: RowLayout {
        id: section
        property string title
        property bool canAdd: false
        signal add
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.topMargin: 6
        spacing: 4
        Text {
            Layout.fillWidth: true
            text: section.title.toUpperCase()
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            opacity: 0.65
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.6
        }
        ToolButton {
            visible: section.canAdd
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            padding: 0
            onClicked: section.add()
            Accessible.name: qsTr("Ajouter")
            contentItem: AppIcon {
                name: "add"
                size: 18
                color: ZentroviaTheme.listRowIcon
            }
            ToolTip.visible: hovered
            ToolTip.delay: 400
            ToolTip.text: qsTr("Ajouter")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ServerBannerHeader {
            Layout.fillWidth: true
            title: sidebar.hubState.serverTitle
            bannerUrl: sidebar.hubState.serverBannerUrl
            canManage: sidebar.hubState.canManage
            compact: !sidebar.wide
            onInvite: sidebar.hubState.createInviteForSelectedServer()
            onMembers: sidebar.hubState.openMembersSheet()
            onSettings: sidebar.hubState.openServerSettings()
            onRefresh: sidebar.hubState.refreshOpenServer()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: channels.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: channels
                x: sidebar.wide ? 0 : 8
                y: 8
                width: parent.width - 2 * x
                spacing: 2

                SectionHeader {
                    objectName: "textSection"
                    title: qsTr("Salons textuels")
                    canAdd: sidebar.hubState.canManage
                    onAdd: sidebar.hubState.showCreateChannelDialog("text")
                }
                // qmllint disable unqualified
                Repeater {
                    model: sidebar.hubState.textChannels
                    delegate: ChannelTile {
                        required property var channelId
                        required name
                        required iconName
                        objectName: "channelTile-" + channelId
                        Layout.fillWidth: true
                        selected: Number(channelId) === Number(sidebar.hubState.selectedChannelId)
                        compact: !sidebar.wide
                        canManage: sidebar.hubState.canManage
                        onTapped: sidebar.hubState.openChannelPage(Number(channelId))
                        onEdit: sidebar.hubState.showEditChannelDialog(Number(channelId))
                    }
                }
                Item { Layout.preferredHeight: 12 }
                SectionHeader {
                    objectName: "voiceSection"
                    title: qsTr("Salons vocaux")
                    canAdd: sidebar.hubState.canManage
                    onAdd: sidebar.hubState.showCreateChannelDialog("voice")
                }
                Repeater {
                    model: sidebar.hubState.voiceChannels
                    delegate: ColumnLayout {
                        id: voiceChannel
                        required property var channelId
                        required property string name
                        required property string iconName
                        required property string badgeText
                        required property bool badgeFull
                        required property var occupants
                        Layout.fillWidth: true
                        spacing: 2

                        ChannelTile {
                            objectName: "channelTile-" + voiceChannel.channelId
                            Layout.fillWidth: true
                            name: voiceChannel.name
                            iconName: voiceChannel.iconName
                            badgeText: voiceChannel.badgeText
                            badgeFull: voiceChannel.badgeFull
                            selected: Number(voiceChannel.channelId) === Number(sidebar.hubState.selectedChannelId)
                            compact: !sidebar.wide
                            canManage: sidebar.hubState.canManage
                            onTapped: sidebar.hubState.openChannelPage(Number(voiceChannel.channelId))
                            onEdit: sidebar.hubState.showEditChannelDialog(Number(voiceChannel.channelId))
                        }
                        Repeater {
                            model: voiceChannel.occupants
                            delegate: VoiceChannelMemberRow {
                                required property var modelData
                                objectName: "voiceMember-" + modelData.userId
                                Layout.fillWidth: true
                                Layout.leftMargin: 22 - channels.x
                                displayName: modelData.displayName
                                avatarUrl: modelData.avatarUrl
                                muted: modelData.muted
                                speaking: modelData.speaking
                                level: modelData.level
                                onTapped: sidebar.hubState.openChannelPage(Number(voiceChannel.channelId))
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }

        Loader {
            Layout.fillWidth: true
            active: sidebar.wide
            sourceComponent: sidebar.statusBar
        }
    }
}
