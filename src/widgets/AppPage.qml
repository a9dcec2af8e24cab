import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets

// A page with the application bar of the section pages: the brand logo as centred title and the back
// action while the page can be closed.
Page {
    id: page

    property int logoHeight: 28
    property bool showBack: AppNavigator.depth > 1
    default property alias body: bodyArea.data

    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }

    header: ToolBar {
        height: ZentroviaTheme.appBarHeight
        background: Rectangle {
            color: ZentroviaTheme.appBarBackground
        }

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
            ToolTip.visible: hovered
            ToolTip.delay: 400
            ToolTip.text: qsTr("Retour")
            Accessible.name: ToolTip.text
        }

        AppLogoTitle {
            anchors.centerIn: parent
            height: page.logoHeight
        }
    }

    Item {
        id: bodyArea
        anchors.fill: parent
    }
}
