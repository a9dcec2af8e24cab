import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The add-server menu: create a server, join one by invitation, or browse the directory. A row
// closes the sheet with its key ("create", "join", "directory").
BottomSheet {
    id: sheet
    objectName: "addServerSheet"

    component Row: Rectangle {
        id: row
        required property string key
        required property string icon
        required property string title
        required property string subtitle

        signal activated

        Layout.fillWidth: true
        implicitHeight: 64
        color: press.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                       ZentroviaTheme.onSurface.b, 0.06) : "transparent"
        objectName: "addServer-" + key

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 16
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: ZentroviaTheme.primaryContainer
                AppIcon {
                    anchors.centerIn: parent
                    name: row.icon
                    size: 22
                    color: ZentroviaTheme.onPrimaryContainer
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                Text {
                    Layout.fillWidth: true
                    text: row.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ZentroviaTheme.onSurface
                    opacity: 0.65
                    font.pixelSize: 13
                }
            }
        }
        PressArea {
            id: press
            name: row.title
            markBackground: ZentroviaTheme.surfaceContainerLow
            Accessible.description: row.subtitle
            onActivated: row.activated()
        }
    }

    Row {
        key: "create"
        onActivated: sheet.choose(key)
        icon: "add_circle_outline"
        title: qsTr("Créer un serveur")
        subtitle: qsTr("Nouveau serveur avec salons texte et vocal")
    }
    Row {
        key: "join"
        onActivated: sheet.choose(key)
        icon: "link"
        title: qsTr("Rejoindre un serveur")
        subtitle: qsTr("Via un lien ou un code d’invitation")
    }
    Row {
        key: "directory"
        onActivated: sheet.choose(key)
        icon: "explore"
        title: qsTr("Annuaire")
        subtitle: qsTr("Serveurs publics à découvrir")
    }
}
