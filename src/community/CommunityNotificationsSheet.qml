import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// The community notifications sheet of a page (the home page, the community feed): it opens when
// its flow has fetched the notifications and tells the flow when it has closed, whichever way
// ("Fermer", a drag down, a tap beside it, Escape). Declare it in the page:
//   CommunityNotificationsSheet { flow: state.notifications }
BottomSheet {
    id: sheet

    property CommunityNotificationsFlow flow

    objectName: "notificationsSheet"
    maxHeightRatio: 0.94

    Connections {
        target: sheet.flow
        function onSheetRequested() {
            sheet.open()
        }
    }
    onDismissed: if (flow) flow.sheetClosed()
    onChosen: if (flow) flow.sheetClosed()

    ListView {
        id: list
        objectName: "notificationsList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        implicitHeight: contentHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.flow ? sheet.flow.notifications : null

        // qmllint disable unqualified
        header: ColumnLayout {
            width: ListView.view.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Notifications")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleLarge.size
                    font.weight: ZentroviaTheme.titleLarge.weight
                }
                Button {
                    objectName: "closeNotifications"
                    text: qsTr("Fermer")
                    flat: true
                    font.capitalization: Font.MixedCase
                    onClicked: sheet.close()
                }
            }
            Item {
                implicitHeight: 10
            }
            Text {
                objectName: "noNotifications"
                visible: list.count === 0
                Layout.leftMargin: 16
                Layout.bottomMargin: 16
                text: qsTr("Aucune notification.")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurfaceVariant
                font.pixelSize: ZentroviaTheme.bodyMedium.size
            }
        }

        // qmllint enable unqualified
        delegate: CommunityNotificationTile {
            x: 16
            width: ListView.view.width - 32
        }
        footer: Item {
            height: 16
        }
    }
}
