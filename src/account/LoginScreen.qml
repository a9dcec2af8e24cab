import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// The sign-in page: two OAuth providers and the user-name and password form. `loginSuccess` is its
// onLoginSuccess callback, emitted after the success notification.
AppPage {
    id: screen
    objectName: "LoginScreen"

    signal loginSuccess

    // Exposed for tests and for the page that shows the screen.
    readonly property alias state: loginState
    readonly property color muted: Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                           ZentroviaTheme.onSurface.b, 0.65)

    LoginScreenState {
        id: loginState
        onLoginSucceeded: screen.loginSuccess()
    }

    Component.onCompleted: usernameField.forceActiveFocus()

    component ProviderButton: Button {
        id: providerButton

        property color fill
        property color ink
        property string iconName
        property string glyph

        Layout.fillWidth: true
        implicitHeight: 48
        flat: true
        padding: 12
        background: Rectangle {
            radius: ZentroviaTheme.buttonRadius
            color: providerButton.fill
            opacity: providerButton.enabled ? 1 : 0.5
            border.width: 1
            border.color: Qt.rgba(providerButton.ink.r, providerButton.ink.g, providerButton.ink.b, 0.25)
        }
        contentItem: RowLayout {
            spacing: 10
            opacity: providerButton.enabled ? 1 : 0.6
            Item { Layout.fillWidth: true }
            AppIcon {
                visible: providerButton.iconName !== ""
                name: providerButton.iconName
                size: 20
                color: providerButton.ink
            }
            Label {
                visible: providerButton.glyph !== ""
                text: providerButton.glyph
                textFormat: Text.PlainText
                color: providerButton.ink
                font.pixelSize: 18
                font.weight: Font.Black
            }
            Label {
                text: providerButton.text
                textFormat: Text.PlainText
                color: providerButton.ink
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Item { Layout.fillWidth: true }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(420, parent.width - 48)
            x: (parent.width - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 32 }

            Label {
                Layout.fillWidth: true
                text: qsTr("Connexion")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: ZentroviaTheme.onSurface
                font.pixelSize: 24
                font.weight: 800
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Accédez à vos messages et serveurs Zentrovia.")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: screen.muted
                font.pixelSize: 14
            }

            Item { Layout.preferredHeight: 8 }

            ProviderButton {
                objectName: "microsoftButton"
                text: qsTr("Se connecter avec Microsoft")
                fill: "#2F2F2F"
                ink: "#FFFFFF"
                iconName: "window"
                enabled: loginState.microsoftEnabled
                onClicked: loginState.oauthLogin("microsoft")
            }
            ProviderButton {
                objectName: "googleButton"
                text: qsTr("Se connecter avec Google")
                fill: "#FFFFFF"
                ink: "#3C4043"
                glyph: "G"
                enabled: loginState.googleEnabled
                onClicked: loginState.oauthLogin("google")
            }
            ProgressBar {
                objectName: "oauthProgress"
                Layout.fillWidth: true
                visible: loginState.oauthLoading
                indeterminate: true
                Material.accent: ZentroviaTheme.progressIndicator
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 10
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZentroviaTheme.outlineVariant }
                Label {
                    text: qsTr("ou avec un compte")
                    textFormat: Text.PlainText
                    color: screen.muted
                    font.pixelSize: 12
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ZentroviaTheme.outlineVariant }
            }

            TextField {
                id: usernameField
                objectName: "usernameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Identifiant ou email")
                placeholderTextColor: ZentroviaTheme.placeholderText
                // The hint is the field's only visible label.
                Accessible.name: placeholderText
                Accessible.description: loginState.usernameError
                leftPadding: 44
                text: loginState.username
                onTextEdited: loginState.username = text
                onAccepted: passwordField.forceActiveFocus()
                AppIcon {
                    name: "person_outline"
                    size: 20
                    color: screen.muted
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    // Level with the text, which Material sets above the field's centre.
                    anchors.verticalCenterOffset: (parent.topPadding - parent.bottomPadding) / 2
                }
            }
            Label {
                visible: loginState.usernameError !== ""
                text: loginState.usernameError
                textFormat: Text.PlainText
                color: ZentroviaTheme.error
                font.pixelSize: 12
                Layout.leftMargin: 12
            }

            TextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                placeholderText: qsTr("Mot de passe")
                placeholderTextColor: ZentroviaTheme.placeholderText
                Accessible.name: placeholderText
                Accessible.description: loginState.passwordError
                echoMode: TextInput.Password
                leftPadding: 44
                text: loginState.password
                onTextEdited: loginState.password = text
                onAccepted: loginState.submit()
                AppIcon {
                    name: "lock_outline"
                    size: 20
                    color: screen.muted
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    // Level with the text, which Material sets above the field's centre.
                    anchors.verticalCenterOffset: (parent.topPadding - parent.bottomPadding) / 2
                }
            }
            Label {
                visible: loginState.passwordError !== ""
                text: loginState.passwordError
                textFormat: Text.PlainText
                color: ZentroviaTheme.error
                font.pixelSize: 12
                Layout.leftMargin: 12
            }

            CheckBox {
                objectName: "rememberBox"
                Layout.leftMargin: -8
                text: qsTr("Se souvenir de moi")
                checked: loginState.remember
                onToggled: loginState.remember = checked
                Material.accent: ZentroviaTheme.primary
            }

            RaisedButton {
                id: submitButton
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                highlighted: true
                text: qsTr("Se connecter")
                enabled: loginState.canSubmit
                Material.background: ZentroviaTheme.filledButtonBackground
                Material.foreground: ZentroviaTheme.filledButtonForeground
                onClicked: loginState.submit()
                contentItem: Item {
                    implicitHeight: 24
                    Label {
                        anchors.centerIn: parent
                        visible: !loginState.loading
                        text: submitButton.text
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.filledButtonForeground
                        font.pixelSize: 15
                        font.weight: 800
                    }
                    BusyIndicator {
                        objectName: "submitSpinner"
                        anchors.centerIn: parent
                        visible: loginState.loading
                        running: visible
                        width: 20
                        height: 20
                        padding: 0
                        Material.accent: "#FFFFFF"
                    }
                }
            }

            Item { Layout.preferredHeight: 32 }
        }
    }
}
