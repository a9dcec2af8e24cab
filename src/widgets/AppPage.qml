import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets

// A page with the application bar of the section pages: the brand logo as centred title, the back
// action while the page can be closed and the page's own actions at the end (`actions`).
Page {
    id: page

    property int logoHeight: 28
    property bool showBack: AppNavigator.depth > 1
    default property alias body: bodyArea.data
    /// The app bar's actions, at its end (icon buttons).
    property alias actions: actionRow.data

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
            visible: page.showBack
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppNavigator.pop()
            contentItem: AppIcon {
                name: "arrow_back"
                size: 24
                color: ZentroviaTheme.appBarForeground
            }
            PlainToolTip {
                text: qsTr("Retour")
            }
            Accessible.name: qsTr("Retour")
        }

        AppLogoTitle {
            anchors.centerIn: parent
            height: page.logoHeight
        }

        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Item {
        id: bodyArea
        anchors.fill: parent
    }
    // Material's own fields, switches, combo boxes and tabs show their focus too faintly.
    BarFocusMark {
        background: ZentroviaTheme.pageBackground
        round: false
        gap: 2
    }
}
