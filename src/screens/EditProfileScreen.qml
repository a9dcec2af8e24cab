import QtQuick
import Zentrovia.Widgets

// The edit-profile form; a page without fields.
PlainScreen {
    objectName: "EditProfileScreen"
    title: qsTr("Modifier le profil")
}
