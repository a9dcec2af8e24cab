import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// The edit-profile form: a spinner while the profile is read, its failure with a retry, then the
// form; "Enregistrer" writes it all and closes the page. The back action closes it without saving.
AppPage {
    id: screen
    objectName: "EditProfileScreen"

    readonly property alias form: form
    readonly property color muted: ZentroviaTheme.onSurfaceVariant

    EditProfileFormState {
        id: form
        onSaved: AppNavigator.pop()
    }

    // Ids of this file inside its inline components: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    // A labelled one-line text field bound to one form field.
    component FormField: ColumnLayout {
        id: formField

        property string field
        property string label
        property int inputHints: Qt.ImhNone
        /// Enter saves the form (its last field) rather than moving on to the next control.
        property bool submits: false

        function takeFocus() {
            input.forceActiveFocus()
        }

        Layout.fillWidth: true
        spacing: 4
        Text {
            text: formField.label
            textFormat: Text.PlainText
            color: screen.muted
            font.pixelSize: ZentroviaTheme.labelMedium.size
            font.weight: ZentroviaTheme.labelMedium.weight
        }
        TextField {
            id: input
            objectName: formField.field + "Field"
            Layout.fillWidth: true
            text: form.status === LoadState.Ready ? form.textOf(formField.field) : ""
            inputMethodHints: formField.inputHints
            Accessible.name: formField.label
            onTextEdited: form.setText(formField.field, text)
            onAccepted: {
                if (!formField.submits)
                    input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                else if (form.canSave)
                    form.save()
            }
        }
    }

    component SectionTitle: Text {
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: -2
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleMedium.size
        font.weight: ZentroviaTheme.titleMedium.weight
    }
    // qmllint enable unqualified

    BusyIndicator {
        objectName: "formSpinner"
        anchors.centerIn: parent
        running: form.status === LoadState.Loading
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: form.status === LoadState.Failed
        spacing: 12
        Text {
            objectName: "loadError"
            Layout.fillWidth: true
            text: form.loadError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: ZentroviaTheme.error
            font.pixelSize: 14
        }
        RaisedButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: qsTr("Réessayer") // own text
            font.capitalization: Font.MixedCase
            onClicked: form.load()
        }
    }

    Flickable {
        id: scroller
        objectName: "formList"
        anchors.fill: parent
        visible: form.status === LoadState.Ready
        // The form shows once the profile has been read: its first field then takes the keys.
        onVisibleChanged: if (visible) firstField.takeFocus()
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(scroller.width - 32, 640)
            spacing: 8

            FormField {
                id: firstField
                field: "display_name"
                label: qsTr("Nom affiché")
            }
            FormField {
                field: "email"
                label: qsTr("Email")
                inputHints: Qt.ImhEmailCharactersOnly
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: qsTr("À propos")
                    textFormat: Text.PlainText
                    color: screen.muted
                    font.pixelSize: ZentroviaTheme.labelMedium.size
                    font.weight: ZentroviaTheme.labelMedium.weight
                }
                // Three lines at least, five at most, then it scrolls.
                ScrollView {
                    id: aboutScroll
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(Math.max(about.implicitHeight, about.lineHeight * 3 + about.topPadding + about.bottomPadding),
                                                     about.lineHeight * 5 + about.topPadding + about.bottomPadding)
                    MultiLineField {
                        id: about
                        objectName: "about_descriptionField"

                        readonly property real lineHeight: fontMetrics.lineSpacing

                        text: form.status === LoadState.Ready ? form.textOf("about_description") : ""
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        Accessible.name: qsTr("À propos")
                        onTextChanged: if (activeFocus) form.setText("about_description", text)
                        FontMetrics {
                            id: fontMetrics
                            font: about.font
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 4
                Text {
                    text: qsTr("Visibilité")
                    textFormat: Text.PlainText
                    color: screen.muted
                    font.pixelSize: ZentroviaTheme.labelMedium.size
                    font.weight: ZentroviaTheme.labelMedium.weight
                }
                PanelComboBox {
                    id: visibility
                    objectName: "visibilityChoice"
                    Layout.fillWidth: true
                    model: form.visibilityOptions
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: form.visibilityIndex
                    Accessible.name: qsTr("Visibilité")
                    onActivated: index => form.profileVisibility = form.visibilityOptions[index].value
                    // A stored value the form does not know is site text: shown as plain text.
                    contentItem: Text {
                        leftPadding: 12
                        rightPadding: visibility.indicator.width + 8
                        verticalAlignment: Text.AlignVCenter
                        text: visibility.displayText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: ZentroviaTheme.bodyLarge.size
                    }
                    // qmllint disable unqualified
                    delegate: ItemDelegate {
                        id: option

                        required property var modelData
                        required property int index

                        width: ListView.view ? ListView.view.width : implicitWidth
                        highlighted: visibility.highlightedIndex === index
                        contentItem: Text {
                            text: option.modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: ZentroviaTheme.bodyLarge.size
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            SectionTitle {
                text: qsTr("Réseaux")
            }
            FormField {
                field: "social_x"
                label: qsTr("X")
            }
            FormField {
                field: "social_instagram"
                label: qsTr("Instagram")
            }
            FormField {
                field: "social_youtube"
                label: qsTr("YouTube")
            }
            FormField {
                field: "social_twitch"
                label: qsTr("Twitch")
            }

            SectionTitle {
                text: qsTr("Pseudos gaming")
            }
            FormField {
                field: "gaming_psn"
                label: qsTr("PSN")
            }
            FormField {
                field: "gaming_xbox"
                label: qsTr("Xbox")
            }
            FormField {
                field: "gaming_steam"
                submits: true
                label: qsTr("Steam")
            }

            SectionTitle {
                text: qsTr("Consoles possédées")
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                // qmllint disable unqualified
                Repeater {
                    model: form.consoleRows
                    CheckBox {
                        id: consoleBox

                        required property var modelData

                        objectName: "console_" + consoleBox.modelData.key
                        Layout.fillWidth: true
                        padding: 0
                        text: consoleBox.modelData.label // own text
                        checked: consoleBox.modelData.checked
                        onToggled: form.setConsole(consoleBox.modelData.key, checked)
                    }
                }
                // qmllint enable unqualified
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                PlainSwitch {
                    objectName: "showSocialsSwitch"
                    Layout.fillWidth: true
                    padding: 0
                    text: qsTr("Afficher mes réseaux") // own text
                    checked: form.showSocials
                    onToggled: form.showSocials = checked
                }
                PlainSwitch {
                    objectName: "profileIndexingSwitch"
                    Layout.fillWidth: true
                    padding: 0
                    text: qsTr("Autoriser l'indexation") // own text
                    checked: form.profileIndexing
                    onToggled: form.profileIndexing = checked
                }
                PlainSwitch {
                    objectName: "communityMentionsSwitch"
                    Layout.fillWidth: true
                    padding: 0
                    text: qsTr("Autoriser les interactions communauté") // own text
                    checked: form.communityMentions
                    onToggled: form.communityMentions = checked
                }
            }

            RaisedButton {
                id: saveButton
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.topMargin: 10
                highlighted: true
                enabled: form.canSave
                font.capitalization: Font.MixedCase
                Accessible.name: qsTr("Enregistrer")
                contentItem: Item {
                    implicitHeight: 24
                    Text {
                        anchors.centerIn: parent
                        visible: !form.saving
                        text: qsTr("Enregistrer")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onPrimary
                        opacity: saveButton.enabled ? 1 : 0.6
                        font.pixelSize: ZentroviaTheme.labelLarge.size
                        font.weight: Font.DemiBold
                    }
                    BusyIndicator {
                        objectName: "saveSpinner"
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        padding: 0
                        visible: form.saving
                        running: visible
                        Material.accent: ZentroviaTheme.onPrimary
                    }
                }
                onClicked: form.save()
            }
        }
    }
}
