import QtQuick
import Zentrovia.Widgets

// The community feed; a page without fields.
PlainScreen {
    objectName: "CommunityScreen"
    title: qsTr("Communauté")
}
