import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The application bar of the messenger's own pages: the back action, the page's title and, at the
// right, the page's actions (its children).
//   header: MessengerPageBar { title: qsTr("Paramètres du serveur"); ToolButton { ... } }
ToolBar {
    id: bar

    property string title
    default property alias actions: actionRow.data

    height: ZentroviaTheme.appBarHeight
    background: Rectangle {
        color: ZentroviaTheme.appBarBackground
    }
    BarFocusMark {}

    RowLayout {
        anchors.fill: parent
        anchors.rightMargin: 8
        spacing: 4

        ToolButton {
            objectName: "backButton"
            onClicked: AppNavigator.pop()
            Accessible.name: qsTr("Retour")
            contentItem: AppIcon {
                name: "arrow_back"
                size: 24
                color: ZentroviaTheme.appBarForeground
            }
            PlainToolTip {
                text: qsTr("Retour")
            }
        }
        Text {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ZentroviaTheme.appBarTitle
            font.pixelSize: ZentroviaTheme.appBarTitleSize
            font.weight: ZentroviaTheme.appBarTitleWeight
            font.letterSpacing: ZentroviaTheme.appBarTitleSpacing
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
        }
    }
}
