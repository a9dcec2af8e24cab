import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The open server's column: its name, the text channels, the voice channels, and in the wide layout
// the member's status bar at its foot.
Rectangle {
    id: sidebar
    objectName: "channelsSidebar"

    required property MessengerHubScreenState hubState
    property bool wide: true
    /// The member's status bar, placed at the foot in the wide layout.
    property Component statusBar

    color: ZentroviaTheme.surfaceContainerLow

    component SectionHeader: Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.leftMargin: 10
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        opacity: 0.65
        font.pixelSize: 11
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.6
    }

    component ChannelRow: Rectangle {
        id: channelRow
        required property var channelId
        required property string name
        required property string iconName
        property bool selected: false

        signal activated

        Layout.fillWidth: true
        implicitHeight: 36
        radius: 10
        color: selected ? ZentroviaTheme.listRowSelectedBackground
                        : rowHover.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                     ZentroviaTheme.onSurface.b, 0.06) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: name

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10
            AppIcon {
                name: channelRow.iconName
                size: 20
                color: channelRow.selected ? ZentroviaTheme.primary : ZentroviaTheme.listRowIcon
            }
            Text {
                Layout.fillWidth: true
                text: channelRow.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: channelRow.selected ? ZentroviaTheme.listRowSelectedForeground : ZentroviaTheme.onSurface
                font.pixelSize: 14
                font.weight: channelRow.selected ? Font.Bold : Font.Normal
            }
        }
        HoverHandler {
            id: rowHover
        }
        TapHandler {
            onTapped: channelRow.activated()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: sidebar.wide ? 72 : 56
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#442127" }
                GradientStop { position: 1; color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.85) }
            }
            Text {
                objectName: "serverTitle"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                text: sidebar.hubState.serverTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
                color: "#FFFFFF"
                font.pixelSize: sidebar.wide ? 16 : 15
                font.weight: Font.ExtraBold
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: channels.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: channels
                x: sidebar.wide ? 6 : 8
                y: 8
                width: parent.width - 2 * x
                spacing: 2

                SectionHeader {
                    text: qsTr("Salons textuels")
                }
                // qmllint disable unqualified
                Repeater {
                    model: sidebar.hubState.textChannels
                    delegate: ChannelRow {
                        selected: Number(channelId) === Number(sidebar.hubState.selectedChannelId)
                        onActivated: sidebar.hubState.selectChannel(Number(channelId))
                    }
                }
                Item { Layout.preferredHeight: 12 }
                SectionHeader {
                    text: qsTr("Salons vocaux")
                }
                Repeater {
                    model: sidebar.hubState.voiceChannels
                    delegate: ChannelRow {
                        selected: Number(channelId) === Number(sidebar.hubState.selectedChannelId)
                        onActivated: sidebar.hubState.selectChannel(Number(channelId))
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
