import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The member's own status: four rows (online, idle, do not disturb, invisible), the current one
// checked. A row closes the sheet with its key.
BottomSheet {
    id: sheet
    objectName: "statusSheet"

    property string current

    title: qsTr("Statut de connexion")

    Repeater {
        model: MemberPresence.choices
        // qmllint disable unqualified
        delegate: Rectangle {
            id: row
            required property string modelData
            objectName: "status-" + modelData
            Layout.fillWidth: true
            implicitHeight: 52
            color: rowPress.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                              ZentroviaTheme.onSurface.b, 0.06) : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 16
                AppIcon {
                    name: MemberPresence.icon(row.modelData)
                    size: 22
                    color: MemberPresence.color(row.modelData)
                }
                Text {
                    Layout.fillWidth: true
                    text: MemberPresence.label(row.modelData)
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: 15
                }
                AppIcon {
                    objectName: "statusCheck"
                    visible: row.modelData === sheet.current
                    name: "check"
                    size: 22
                    color: ZentroviaTheme.primary
                }
            }
            PressArea {
                id: rowPress
                name: MemberPresence.label(row.modelData)
                markBackground: ZentroviaTheme.surfaceContainerLow
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: row.modelData === sheet.current
                onActivated: sheet.choose(row.modelData)
            }
        }
        // qmllint enable unqualified
    }
}
