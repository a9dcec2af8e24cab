import QtQuick
import Zentrovia.Account
import Zentrovia.Shell

// Gallery: the edit-profile form of the signed-in member (run with --signed-in); the variant "end"
// shows the form scrolled to its end (consoles, switches, "Enregistrer").
Item {
    id: gallery
    property string origin
    property string variant

    AppWindowChrome {
        anchors.fill: parent
        Loader {
            id: loader
            anchors.fill: parent
            active: gallery.origin !== ""
            sourceComponent: EditProfileScreen {}
        }
    }

    Timer {
        interval: 200
        repeat: true
        running: gallery.variant !== "" && loader.status === Loader.Ready
        // qmllint disable
        onTriggered: {
            const list = gallery.findList(loader.item)
            if (list && list.visible)
                list.contentY = Math.max(0, list.contentHeight - list.height)
        }
        // qmllint enable
    }

    function findList(item) {
        if (item.objectName === "formList")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findList(item.children[i])
            if (found)
                return found
        }
        return null
    }
}
