import QtQuick
import Zentrovia.Account
import Zentrovia.Shell

// Gallery: the edit-profile form whose profile cannot be read: the failure and "Réessayer".
Item {
    id: gallery
    property string origin
    property string variant

    readonly property var siteScripts: [{
        method: "GET",
        path: "/wp-json/zentrovia/v1/mobile/profile",
        body: []
    }]

    AppWindowChrome {
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            active: gallery.origin !== ""
            sourceComponent: EditProfileScreen {}
        }
    }
}
