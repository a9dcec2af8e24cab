import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The action sheet of a server member, opened from C++ (MessengerMembersPanelState): the member's name
// and role, a divider, then the entries the signed-in member may use; the dialog's value is the
// chosen entry's key ("profile", "promote", "demote", "kick").
BottomSheet {
    id: sheet
    objectName: "memberActionSheet"

    property DialogRequest request
    property string memberName
    property string roleLabel
    property var entries: []

    readonly property var entryTable: ({
        "profile": { label: qsTr("Voir le profil"), icon: "person_outline", danger: false },
        "promote": { label: qsTr("Promouvoir administrateur"), icon: "shield", danger: false },
        "demote": { label: qsTr("Rétrograder en membre"), icon: "person_outline", danger: false },
        "kick": { label: qsTr("Expulser"), icon: "person_remove", danger: true }
    })

    function answer(key) {
        if (request)
            request.finish(key)
        close()
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 8
        spacing: 2
        Text {
            objectName: "actionSheetName"
            Layout.fillWidth: true
            text: sheet.memberName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ZentroviaTheme.onSurface
            font.pixelSize: 17
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "actionSheetRole"
            Layout.fillWidth: true
            text: sheet.roleLabel
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            opacity: 0.65
            font.pixelSize: 13
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: ZentroviaTheme.divider
    }

    Repeater {
        model: sheet.entries
        // qmllint disable unqualified
        delegate: Rectangle {
            id: entry
            required property string modelData
            readonly property var info: sheet.entryTable[modelData]
            objectName: "action-" + modelData
            Layout.fillWidth: true
            implicitHeight: 52
            color: entryPress.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                ZentroviaTheme.onSurface.b, 0.06) : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 16
                AppIcon {
                    name: entry.info.icon
                    size: 22
                    color: entry.info.danger ? ZentroviaTheme.error : ZentroviaTheme.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    text: entry.info.label
                    textFormat: Text.PlainText
                    color: entry.info.danger ? ZentroviaTheme.error : ZentroviaTheme.onSurface
                    font.pixelSize: 15
                }
            }
            PressArea {
                id: entryPress
                name: entry.info.label
                markBackground: ZentroviaTheme.surfaceContainerLow
                onActivated: sheet.answer(entry.modelData)
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
        // qmllint enable unqualified
    }
}
