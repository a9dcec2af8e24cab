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
        /// What the add button makes, for the screen reader.
        property string addName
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
            Accessible.name: section.addName
            contentItem: AppIcon {
                name: "add"
                size: 18
                color: ZentroviaTheme.listRowIcon
            }
            PlainToolTip {
                text: qsTr("Ajouter")
            }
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

        // One list of both kinds, each after its section's title: only the channels in sight have
        // a tile, however many the server has.
        ListView {
            id: channels
            objectName: "channelList"
            readonly property real inset: sidebar.wide ? 0 : 8
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            topMargin: 8
            bottomMargin: 8
            leftMargin: inset
            rightMargin: inset
            spacing: 2
            model: SectionedListModel {
                first: sidebar.hubState.textChannels
                second: sidebar.hubState.voiceChannels
            }

            // Ids of this file inside the delegate's components: valid QML that the linter of
            // Qt 6.4 cannot follow.
            // qmllint disable unqualified
            delegate: Loader {
                id: row
                required property string rowKind
                required property int section
                required property var model
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                // A row that takes the keyboard focus comes into sight, so the next one is made.
                onActiveFocusChanged: if (activeFocus) channels.positionViewAtIndex(row.index, ListView.Contain)
                required property int index
                sourceComponent: rowKind === "section" ? sectionRow : section === 0 ? textRow : voiceRow

                Component {
                    id: sectionRow
                    Item {
                        id: sectionBox
                        // The voice section keeps its distance from the last text channel.
                        readonly property real headerTop: (row.section === 1 ? 14 : 0) + 6
                        implicitHeight: headerTop + header.implicitHeight
                        SectionHeader {
                            id: header
                            objectName: row.section === 0 ? "textSection" : "voiceSection"
                            x: 10
                            y: sectionBox.headerTop
                            width: sectionBox.width - 10
                            title: row.section === 0 ? qsTr("Salons textuels") : qsTr("Salons vocaux")
                            canAdd: sidebar.hubState.canManage
                            addName: row.section === 0 ? qsTr("Ajouter un salon textuel") : qsTr("Ajouter un salon vocal")
                            onAdd: sidebar.hubState.showCreateChannelDialog(row.section === 0 ? "text" : "voice")
                        }
                    }
                }
                Component {
                    id: textRow
                    ChannelTile {
                        objectName: "channelTile-" + row.model.channelId
                        name: row.model.name
                        iconName: row.model.iconName
                        selected: Number(row.model.channelId) === Number(sidebar.hubState.selectedChannelId)
                        compact: !sidebar.wide
                        canManage: sidebar.hubState.canManage
                        onTapped: sidebar.hubState.openChannelPage(Number(row.model.channelId))
                        onEdit: sidebar.hubState.showEditChannelDialog(Number(row.model.channelId))
                    }
                }
                Component {
                    id: voiceRow
                    ColumnLayout {
                        spacing: 2

                        ChannelTile {
                            objectName: "channelTile-" + row.model.channelId
                            Layout.fillWidth: true
                            name: row.model.name
                            iconName: row.model.iconName
                            badgeText: row.model.badgeText
                            badgeFull: row.model.badgeFull
                            selected: Number(row.model.channelId) === Number(sidebar.hubState.selectedChannelId)
                            compact: !sidebar.wide
                            canManage: sidebar.hubState.canManage
                            onTapped: sidebar.hubState.openChannelPage(Number(row.model.channelId))
                            onEdit: sidebar.hubState.showEditChannelDialog(Number(row.model.channelId))
                        }
                        // The few members sitting in this one room.
                        Repeater {
                            model: row.model.occupants
                            delegate: VoiceChannelMemberRow {
                                required property var modelData
                                objectName: "voiceMember-" + modelData.userId
                                Layout.fillWidth: true
                                Layout.leftMargin: 22 - channels.inset
                                displayName: modelData.displayName
                                avatarUrl: modelData.avatarUrl
                                muted: modelData.muted
                                speaking: modelData.speaking
                                level: modelData.level
                                onTapped: sidebar.hubState.openChannelPage(Number(row.model.channelId))
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }

        Loader {
            Layout.fillWidth: true
            active: sidebar.wide
            sourceComponent: sidebar.statusBar
        }
    }
}
