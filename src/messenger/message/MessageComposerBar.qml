import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The one message composer (text channels and private conversations): text with emoji, at most one
// medium (a GIF, an image, a voice recording, a video file), and the send. `host` is the view state
// that posts (a MessageComposerHost: its send, and whether it takes voice and video):
//   MessageComposerBar { host: paneState; hintText: qsTr("Votre message…") }
// The sheets rise from the bottom of `sheetArea` (the window by default).
ColumnLayout {
    id: root
    objectName: "messageComposerBar"

    property alias host: composer.host
    property string hintText
    property Item sheetArea: Window.contentItem
    readonly property alias composerState: composer

    readonly property color brand: ZentroviaTheme.primary
    readonly property bool busy: composer.sending || composer.recording
    // Nothing goes to a site that does not answer; the field keeps what was typed, read-only.
    readonly property bool locked: composer.siteUnreachable && !composer.recording

    spacing: 6

    // The sheets and the attachment menu are made at their first opening.
    property Menu attachMenu: null
    property BottomSheet gifSheet: null
    property EmojiSheet emojiSheet: null

    /// The GIF sheet; its choice becomes the pending medium.
    function openGifSheet() {
        if (!gifSheet)
            gifSheet = gifSheetComponent.createObject(sheetArea)
        gifSheet.open()
    }
    /// The emoji sheet; the emoji goes in at the field's caret (at the end while it never had focus).
    function openEmojiSheet() {
        if (!emojiSheet)
            emojiSheet = emojiSheetComponent.createObject(sheetArea)
        emojiSheet.selectionStart = field.everFocused ? field.selectionStart : -1
        emojiSheet.selectionEnd = field.everFocused ? field.selectionEnd : -1
        emojiSheet.open()
    }

    MessageComposerState {
        id: composer
        onReplaceFieldText: (text, caret) => {
            field.text = text
            field.cursorPosition = caret
        }
    }

    component Chip: Rectangle {
        id: chip
        property string icon
        property string label
        implicitWidth: chipRow.implicitWidth + 20
        implicitHeight: 28
        radius: 14
        color: ZentroviaTheme.secondaryContainer
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.icon
                size: 16
                color: ZentroviaTheme.onSecondaryContainer
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSecondaryContainer
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }

    component AttachItem: MenuItem {
        id: attachItem
        property string glyph
        property string label
        contentItem: Row {
            spacing: 12
            leftPadding: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: attachItem.glyph
                size: 20
                color: ZentroviaTheme.onSurface
                opacity: attachItem.enabled ? 0.8 : 0.38
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: attachItem.label
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: attachItem.enabled ? 1 : 0.38
                font.pixelSize: 14
            }
        }
    }

    component BarButton: ToolButton {
        id: button
        property string glyph
        property color iconColor: ZentroviaTheme.onSurface
        property string tip
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        padding: 0
        Accessible.name: tip
        PlainToolTip {
            text: button.tip
        }
        contentItem: AppIcon {
            name: button.glyph
            size: 24
            color: button.iconColor
            opacity: button.enabled ? 1 : 0.38
        }
    }

    // 1. The pending medium.
    RowLayout {
        objectName: "composerPending"
        visible: composer.hasPending
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        spacing: 8
        Chip { visible: composer.gifPending; icon: "gif"; label: qsTr("GIF prêt") }
        Chip { visible: composer.imagePending; icon: "image"; label: qsTr("Image prête") }
        Chip { visible: composer.videoPending; icon: "videocam"; label: qsTr("Vidéo prête") }
        Chip { visible: composer.voicePending; icon: "mic"; label: qsTr("Vocal prêt") }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "composerClearPending"
            flat: true
            text: qsTr("Retirer")
            font.capitalization: Font.MixedCase
            onClicked: composer.clearPendingMedia()
        }
    }

    // 2. The recording banner.
    RowLayout {
        objectName: "composerRecording"
        visible: composer.recording
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 8
        spacing: 8
        Rectangle {
            width: 10
            height: 10
            radius: 5
            color: ZentroviaTheme.error
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Enregistrement %1 — Arrêter pour joindre").arg(composer.recordElapsedText)
            textFormat: Text.PlainText
            color: ZentroviaTheme.error
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        Button {
            flat: true
            text: qsTr("Arrêter")
            font.capitalization: Font.MixedCase
            enabled: !composer.sending
            onClicked: composer.toggleRecord()
        }
    }

    // 3. The video-link hint.
    Rectangle {
        objectName: "composerVideoHint"
        visible: composer.detectedVideoLabel !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        implicitHeight: hintRow.implicitHeight + 16
        radius: 10
        color: Qt.rgba(ZentroviaTheme.primaryContainer.r, ZentroviaTheme.primaryContainer.g,
                       ZentroviaTheme.primaryContainer.b, 0.45)
        RowLayout {
            id: hintRow
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 8
            AppIcon {
                name: "smart_display"
                size: 18
                color: ZentroviaTheme.primary
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Lien %1 détecté — aperçu à l’envoi").arg(composer.detectedVideoLabel)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ZentroviaTheme.onSurface
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }

    // 4. Why nothing can be sent.
    Text {
        objectName: "composerUnreachable"
        visible: composer.siteUnreachable
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        text: qsTr("Le site est injoignable : l’envoi reprendra quand il répondra.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: 13
    }

    // 5. The bar.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: Math.max(48, barRow.implicitHeight + 8)
        radius: 24
        color: ZentroviaTheme.surfaceContainerHigh

        RowLayout {
            id: barRow
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 6
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            spacing: 0

            BarButton {
                id: attach
                objectName: "composerAttach"
                glyph: "add_circle_outline"
                tip: qsTr("Joindre")
                enabled: (!root.busy && !root.locked) || (root.attachMenu !== null && root.attachMenu.visible)
                onClicked: {
                    if (!root.attachMenu)
                        root.attachMenu = attachMenuComponent.createObject(attach)
                    if (root.attachMenu.visible)
                        root.attachMenu.close()
                    else
                        root.attachMenu.open()
                }
            }

            ScrollView {
                id: fieldScroll
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(field.implicitHeight, field.lineHeight * 5 + field.topPadding
                                                 + field.bottomPadding)
                Layout.alignment: Qt.AlignVCenter
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                TextArea {
                    id: field
                    objectName: "composerField"

                    property bool everFocused: false
                    /// Set when the field should have taken the focus back while it was disabled (the
                    /// picker and the upload that the attach menu started): it takes it once enabled.
                    property bool focusWhenEnabled: false
                    readonly property real lineHeight: fontMetrics.lineSpacing

                    placeholderText: root.hintText
                    placeholderTextColor: ZentroviaTheme.placeholderText
                    Accessible.name: root.hintText
                    onEnabledChanged: {
                        if (enabled && focusWhenEnabled) {
                            focusWhenEnabled = false;
                            forceActiveFocus();
                        }
                    }
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    persistentSelection: true
                    enabled: !root.busy
                    readOnly: root.locked
                    background: null
                    topPadding: 8
                    bottomPadding: 8
                    leftPadding: 6
                    rightPadding: 6
                    font.pixelSize: 15
                    color: ZentroviaTheme.onSurface
                    selectByMouse: true
                    onTextChanged: composer.text = text
                    onActiveFocusChanged: if (activeFocus) everFocused = true
                    // qmllint disable unqualified
                    cursorDelegate: Rectangle {
                        width: 2
                        color: root.brand
                        visible: field.cursorVisible
                    }
                    // qmllint enable unqualified
                    Keys.onPressed: event => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && !(event.modifiers & Qt.ShiftModifier)) {
                            event.accepted = true
                            composer.submit()
                        }
                    }
                    // A messenger's field moves on with Tab rather than typing a tab.
                    Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    FontMetrics {
                        id: fontMetrics
                        font: field.font
                    }
                    // A channel or a conversation opens on its field.
                    FirstFocus {
                        when: field.visible && field.enabled
                    }
                }
            }

            BarButton {
                objectName: "composerGif"
                glyph: "gif_box"
                tip: qsTr("GIF")
                enabled: !root.busy && !root.locked
                onClicked: root.openGifSheet()
            }
            BarButton {
                objectName: "composerEmoji"
                glyph: "emoji_emotions"
                tip: qsTr("Emoji")
                enabled: !root.busy && !root.locked
                onClicked: root.openEmojiSheet()
            }
            BarButton {
                objectName: "composerSend"
                visible: composer.canSend
                glyph: "send"
                iconColor: root.brand
                tip: qsTr("Envoyer")
                onClicked: composer.submit()
            }
            BarButton {
                objectName: "composerMic"
                visible: !composer.canSend && composer.offersAudio
                glyph: composer.recording ? "stop" : "mic"
                iconColor: composer.recording ? ZentroviaTheme.error : ZentroviaTheme.onSurface
                tip: composer.recording ? qsTr("Arrêter l’enregistrement") : qsTr("Vocal") // own text
                enabled: !composer.sending && !root.locked
                onClicked: composer.toggleRecord()
            }
        }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    // What is typed after a sheet or the menu closes goes on into the field.
    Component {
        id: attachMenuComponent
        PanelMenu {
            objectName: "composerAttachMenu"
            y: -height - 8
            onClosed: {
                if (field.enabled)
                    field.forceActiveFocus();
                else
                    field.focusWhenEnabled = true;
            }
            AttachItem {
                objectName: "attachImage"
                glyph: "upload"
                label: qsTr("Uploader une image")
                enabled: !root.busy
                onTriggered: composer.pickImage()
            }
            AttachItem {
                objectName: "attachVideo"
                visible: composer.offersVideo
                height: visible ? implicitHeight : 0
                glyph: "videocam"
                label: qsTr("Uploader une vidéo")
                enabled: !root.busy
                onTriggered: composer.pickVideo()
            }
            AttachItem {
                objectName: "attachVoice"
                visible: composer.offersAudio
                height: visible ? implicitHeight : 0
                glyph: composer.recording ? "stop" : "mic"
                label: composer.recording ? qsTr("Arrêter l’enregistrement") : qsTr("Message vocal")
                enabled: !composer.sending
                onTriggered: composer.toggleRecord()
            }
        }
    }
    Component {
        id: emojiSheetComponent
        EmojiSheet {
            property int selectionStart: -1
            property int selectionEnd: -1
            emojis: composer.emojis
            onPicked: emoji => composer.insertEmojiAt(emoji, selectionStart, selectionEnd)
            onClosed: field.forceActiveFocus()
        }
    }
    Component {
        id: gifSheetComponent
        GifPickerSheet {
            onChosen: url => composer.chooseGif(url)
            onClosed: field.forceActiveFocus()
        }
    }
    // qmllint enable unqualified
}
