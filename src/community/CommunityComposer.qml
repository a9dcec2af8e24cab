import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// The community post composer: the text field (2 to 5 lines, Enter starts a new line), the previews
// of the image or GIF, the chips of the mood, activity, life event and background, and the tool row
// with "Publier". Its sheets and the share dialog rise over `sheetArea` (the page's body).
//   CommunityComposer { composerState: feed.composer; sheetArea: page.contentItem }
// qmllint disable unqualified
Pane {
    id: composer
    objectName: "communityComposer"

    property CommunityComposerState composerState
    property Item sheetArea: parent
    readonly property color brandOrange: ZentroviaTheme.primary

    padding: 12
    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }

    component ToolIcon: ToolButton {
        id: tool
        property string iconName
        property bool active: false
        property string tip
        Accessible.name: tip
        PlainToolTip {
            text: tool.tip
        }
        contentItem: AppIcon {
            name: tool.iconName
            size: 22
            color: tool.active ? composer.brandOrange : ZentroviaTheme.onSurfaceVariant
        }
    }

    component Preview: Item {
        id: preview
        property string source
        property string kind
        Layout.fillWidth: true
        implicitHeight: 120
        // A picture that cannot be read leaves a marked box rather than an empty one under its close
        // button.
        SiteImage {
            anchors.fill: parent
            source: preview.source
            radius: 10
            fallback: Component {
                ImageFallback {
                    radius: 10
                }
            }
        }
        RoundButton {
            objectName: preview.kind + "PreviewClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            width: 30
            height: 30
            padding: 0
            Accessible.name: qsTr("Retirer")
            background: Rectangle {
                radius: 15
                color: Qt.rgba(0, 0, 0, 0.54)
            }
            contentItem: AppIcon {
                name: "close"
                size: 18
                color: "#FFFFFF"
            }
            onClicked: composer.composerState.remove(preview.kind)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        // The text field: 2 lines empty, growing to 5 before it scrolls.
        Rectangle {
            id: fieldBox
            Layout.fillWidth: true
            readonly property real lineHeight: field.font.pixelSize * 1.45
            implicitHeight: Math.min(Math.max(field.implicitHeight, 2 * lineHeight + 20), 5 * lineHeight + 20)
            radius: 8
            color: composer.composerState && composer.composerState.hasFieldFill ? composer.composerState.fieldFill : ZentroviaTheme.textFieldFill
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? ZentroviaTheme.textFieldFocusedBorder : ZentroviaTheme.textFieldBorder

            AppIcon {
                x: 10
                y: 12
                name: "edit_note"
                size: 22
                color: ZentroviaTheme.onSurfaceVariant
            }

            ScrollView {
                anchors.fill: parent
                anchors.leftMargin: 38
                MultiLineField {
                    id: field
                    objectName: "composerField"
                    placeholderText: qsTr("Quoi de neuf ? @mention, #mot-clé, lien YouTube…")
                    Accessible.name: qsTr("Votre publication")
                    placeholderTextColor: ZentroviaTheme.placeholderText
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    topPadding: 10
                    bottomPadding: 10
                    leftPadding: 4
                    font.pixelSize: ZentroviaTheme.bodyLarge.size
                    color: ZentroviaTheme.onSurface
                    background: null
                    text: composer.composerState ? composer.composerState.text : ""
                    onTextChanged: if (composer.composerState && composer.composerState.text !== text) composer.composerState.text = text
                }
            }
        }

        Preview {
            objectName: "imagePreview"
            visible: composer.composerState && composer.composerState.imageUrl !== ""
            source: composer.composerState ? composer.composerState.imageUrl : ""
            kind: "image"
        }

        Preview {
            objectName: "gifPreview"
            visible: composer.composerState && composer.composerState.gifUrl !== ""
            source: composer.composerState ? composer.composerState.gifPreviewUrl : ""
            kind: "gif"
        }

        Flow {
            objectName: "composerChips"
            Layout.fillWidth: true
            spacing: 6
            visible: composer.composerState && composer.composerState.chips.length > 0
            Repeater {
                model: composer.composerState ? composer.composerState.chips : []
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "chip-" + modelData.kind
                    implicitWidth: chipRow.implicitWidth + 18
                    implicitHeight: 30
                    radius: 8
                    color: ZentroviaTheme.surfaceContainerHigh
                    border.color: ZentroviaTheme.outlineVariant
                    Row {
                        id: chipRow
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.text
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: 13
                        }
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "cancel"
                            size: 16
                            color: ZentroviaTheme.onSurfaceVariant
                            Accessible.name: qsTr("Retirer")
                            TapHandler {
                                onTapped: composer.composerState.remove(chip.modelData.kind)
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            ToolIcon {
                objectName: "toolGallery"
                iconName: "photo_library"
                tip: qsTr("Galerie")
                active: composer.composerState && composer.composerState.imageUrl !== ""
                onClicked: composer.composerState.pickImage()
                BusyIndicator {
                    Material.accent: ZentroviaTheme.progressIndicator
                    anchors.fill: parent
                    running: visible
                    visible: composer.composerState !== null && composer.composerState.uploading
                }
            }
            ToolIcon {
                objectName: "toolGif"
                iconName: "gif"
                tip: qsTr("GIF")
                active: composer.composerState && composer.composerState.gifUrl !== ""
                onClicked: gifSheet.open()
            }
            ToolIcon {
                objectName: "toolMood"
                iconName: "insert_emoticon"
                tip: qsTr("Humeur / activité")
                active: composer.composerState && (composer.composerState.mood !== "" || composer.composerState.activity !== "")
                onClicked: moodSheet.open()
            }
            ToolIcon {
                objectName: "toolTextBg"
                iconName: "palette"
                tip: qsTr("Fond de texte")
                active: composer.composerState && composer.composerState.textBg !== ""
                onClicked: textBgSheet.open()
            }
            ToolIcon {
                objectName: "toolLifeEvent"
                iconName: "flag"
                tip: qsTr("Événement")
                active: composer.composerState && composer.composerState.lifeEvent !== ""
                onClicked: lifeEventSheet.open()
            }
            ToolIcon {
                objectName: "toolShare"
                iconName: "share"
                tip: qsTr("Partager article")
                onClicked: shareDialog.open()
            }

            Item {
                Layout.fillWidth: true
            }

            RaisedButton {
                id: publishButton
                objectName: "publishButton"
                highlighted: true
                enabled: composer.composerState !== null && composer.composerState.canPublish
                onClicked: composer.composerState.publish()
                Accessible.name: qsTr("Publier")
                // own text
                contentItem: Row {
                    spacing: 8
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !(composer.composerState && composer.composerState.publishing)
                            name: "send"
                            size: 18
                            color: publishButton.enabled ? ZentroviaTheme.filledButtonForeground : ZentroviaTheme.onSurfaceVariant
                        }
                        BusyIndicator {
                            Material.accent: ZentroviaTheme.filledButtonForeground
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            padding: 0
                            visible: composer.composerState !== null && composer.composerState.publishing
                            running: visible
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Publier")
                        textFormat: Text.PlainText
                        color: publishButton.enabled ? ZentroviaTheme.filledButtonForeground : ZentroviaTheme.onSurfaceVariant
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }

    GifPickerSheet {
        id: gifSheet
        parent: composer.sheetArea
        onChosen: url => composer.composerState.chooseGif(url)
    }

    CommunityTextBgSheet {
        id: textBgSheet
        parent: composer.sheetArea
        composerState: composer.composerState
        onChosen: key => composer.composerState.chooseTextBg(key)
    }

    CommunityMoodSheet {
        id: moodSheet
        parent: composer.sheetArea
        composerState: composer.composerState
    }

    CommunityLifeEventSheet {
        id: lifeEventSheet
        parent: composer.sheetArea
        composerState: composer.composerState
    }

    PanelDialog {
        id: shareDialog
        objectName: "shareDialog"
        parent: composer.sheetArea
        anchors.centerIn: parent
        width: Math.min(440, parent ? parent.width - 48 : 440)
        modal: true
        focus: true
        Overlay.modal: ModalScrim {}
        title: qsTr("Partager un article")
        onAboutToShow: shareField.text = ""
        onOpened: shareField.forceActiveFocus()
        onAccepted: composer.composerState.shareArticle(shareField.text)

        ColumnLayout {
            width: parent.width
            spacing: 4
            Text {
                text: qsTr("URL ou ID de l'article")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurfaceVariant
                font.pixelSize: 12
            }
            TextField {
                id: shareField
                objectName: "shareField"
                Layout.fillWidth: true
                placeholderText: qsTr("https://... ou 123")
                placeholderTextColor: ZentroviaTheme.placeholderText
                Accessible.name: qsTr("URL ou ID de l'article")
                onAccepted: shareDialog.accept()
            }
        }

        footer: DialogButtons {
            Button {
                objectName: "shareCancel"
                // own text
                text: qsTr("Annuler")
                flat: true
                font.capitalization: Font.MixedCase
                onClicked: shareDialog.reject()
            }
            RaisedButton {
                objectName: "shareConfirm"
                // own text
                text: qsTr("Partager")
                highlighted: true
                font.capitalization: Font.MixedCase
                onClicked: shareDialog.accept()
            }
        }
    }
}
