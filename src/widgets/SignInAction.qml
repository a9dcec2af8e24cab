import QtQuick
import Zentrovia.Widgets

// The sign-in action under a list's failure, shown only when the site lets its members alone read
// the list: it opens the account page's sign-in form, and the list under it loads again as soon as
// the member has signed in. Takes no room while hidden.
Item {
    id: action

    /// The list's failure; none shows nothing.
    property LoadFailure failure: null
    /// Room above the button.
    property int topGap: 0
    /// The button centred in the width, else at its start.
    property bool centred: false
    readonly property bool shown: action.failure !== null && action.failure.signInRequired

    visible: shown
    implicitWidth: button.implicitWidth
    implicitHeight: shown ? button.implicitHeight + topGap : 0

    RaisedButton {
        id: button
        objectName: "signInButton"
        x: action.centred ? Math.round((action.width - width) / 2) : 0
        y: action.topGap
        highlighted: true
        text: qsTr("Se connecter")
        onClicked: action.failure.signIn()
    }
}
