import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// A server's members by role, with their presence. Embedded (the hub's column and sheet) it has a
// header row with the count; otherwise it is a page of its own with an application bar. A tap opens
// a member's mini-profile; owners and admins open a member's action sheet with a long press or a
// right click where they may act on him. Every rule lives in MessengerMembersPanelState.
Rectangle {
    id: panel
    objectName: "MessengerMembersPanel"

    property var serverId: 0
    /// The member's role on the server as the opener knows it ("member" when it knows none).
    property string myRole: "member"
    property bool embedded: false
    property real paddingLeft: 8
    property real paddingTop: 12
    property real paddingRight: 8
    property real paddingBottom: 16

    readonly property alias panelState: membersState

    color: embedded ? "transparent" : ZentroviaTheme.pageBackground

    MessengerMembersPanelState {
        id: membersState
        serverId: panel.serverId
        myRole: panel.myRole
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MessengerPageBar {
            visible: !panel.embedded
            Layout.fillWidth: true
            title: qsTr("Membres (%1)").arg(membersState.count)

            ToolButton {
                objectName: "membersRefresh"
                onClicked: membersState.load()
                Accessible.name: qsTr("Actualiser les membres")
                contentItem: AppIcon {
                    name: "refresh"
                    size: 22
                    color: ZentroviaTheme.appBarForeground
                }
                PlainToolTip {
                    text: qsTr("Actualiser")
                }
            }
        }

        RowLayout {
            visible: panel.embedded
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 6
            Layout.topMargin: 8
            spacing: 4

            Text {
                objectName: "membersHeader"
                Layout.fillWidth: true
                text: qsTr("MEMBRES — %1").arg(membersState.countText)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                opacity: 0.6
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.6
            }
            ToolButton {
                objectName: "membersRefresh"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                onClicked: membersState.load()
                Accessible.name: qsTr("Actualiser les membres")
                contentItem: AppIcon {
                    name: "refresh"
                    size: 18
                    color: ZentroviaTheme.onSurface
                    opacity: 0.7
                }
                PlainToolTip {
                    text: qsTr("Actualiser")
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                Material.accent: ZentroviaTheme.progressIndicator
                objectName: "membersSpinner"
                anchors.centerIn: parent
                width: 22
                height: 22
                padding: 0
                visible: membersState.status === LoadState.Loading && membersState.count === 0
                running: visible
            }

            ColumnLayout {
                objectName: "membersError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 320)
                visible: membersState.status === LoadState.Failed && membersState.count === 0
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: membersState.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.error
                    font.pixelSize: 13
                }
                Button {
                    objectName: "membersRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Réessayer")
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: membersState.load()
                }
            }

            ListView {
                id: list
                objectName: "membersList"
                anchors.fill: parent
                visible: membersState.count > 0 || membersState.status === LoadState.Ready
                clip: true
                leftMargin: panel.paddingLeft
                rightMargin: panel.paddingRight
                topMargin: panel.paddingTop
                bottomMargin: panel.paddingBottom
                boundsBehavior: Flickable.StopAtBounds
                model: membersState.rows
                ScrollBar.vertical: ScrollBar {}
                // One Tab stop: the arrow keys walk the rows.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Membres")
                delegate: MembersPanelRow {
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                }
            }
        }
    }
}
