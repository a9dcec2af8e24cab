import QtQuick
import Zentrovia.Widgets

// A member's public profile page, opened through PublicProfileScreen::open with the member's id and
// optional login.
PlainScreen {
    objectName: "PublicProfileScreen"

    property int userId: 0
    property string username

    title: qsTr("Profil public")
}
