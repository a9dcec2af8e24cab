import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The channel editor: the name ("# " before a text channel's), a voice channel's member limit and the
// icon from the whole catalogue. The confirm button and Enter hand the result back; a blank name
// keeps the dialog open.
PanelDialog {
    id: dialog
    objectName: "channelEditorDialog"

    property DialogRequest request
    property string confirmLabel
    property string type: "text"
    property string initialName
    property string initialIcon
    property int initialUserLimit: 0
    readonly property alias form: form

    anchors.centerIn: parent
    width: Math.min(420 + leftPadding + rightPadding, parent ? parent.width - 32 : 480)
    modal: true
    focus: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    header: Text {
        text: dialog.title
        textFormat: Text.PlainText
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
        color: ZentroviaTheme.onSurface
        font.pixelSize: 18
        font.weight: Font.Bold
    }

    ChannelEditorForm {
        id: form
        type: dialog.type
        Component.onCompleted: start(dialog.initialName, dialog.initialIcon, dialog.initialUserLimit)
    }

    function confirm() {
        const result = form.confirm()
        if (result === undefined)
            return
        if (request)
            request.finish(result)
        close()
    }

    onOpened: nameField.forceActiveFocus()

    Flickable {
        id: formScroll
        implicitWidth: 420
        implicitHeight: Math.min(column.implicitHeight, 520)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        KeepFocusInView {
            flickable: formScroll
        }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Text {
                text: qsTr("Nom du salon")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.7
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    visible: form.namePrefix !== ""
                    text: form.namePrefix
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    opacity: 0.6
                    font.pixelSize: 16
                }
                TextField {
                    id: nameField
                    objectName: "channelNameField"
                    Layout.fillWidth: true
                    text: form.name
                    maximumLength: 100
                    Accessible.name: qsTr("Nom du salon")
                    onTextEdited: form.name = text
                    onAccepted: dialog.confirm()
                }
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: nameField.length + "/" + nameField.maximumLength
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                opacity: 0.6
                font.pixelSize: 12
            }

            ColumnLayout {
                visible: form.voice
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 2
                Text {
                    text: qsTr("Limite de places")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    opacity: 0.7
                    font.pixelSize: 12
                }
                TextField {
                    objectName: "channelLimitField"
                    Layout.fillWidth: true
                    text: form.limitText
                    placeholderText: qsTr("Vide = max 8 (défaut)")
                    placeholderTextColor: ZentroviaTheme.placeholderText
                    inputMethodHints: Qt.ImhDigitsOnly
                    Accessible.name: qsTr("Limite de places")
                    Accessible.description: qsTr("1 à 8 personnes. Laissez vide pour le maximum.")
                    onTextEdited: form.limitText = text
                    onAccepted: dialog.confirm()
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("1 à 8 personnes. Laissez vide pour le maximum.")
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: ZentroviaTheme.onSurface
                    opacity: 0.6
                    font.pixelSize: 12
                }
            }

            Text {
                Layout.topMargin: 16
                Layout.bottomMargin: 8
                text: qsTr("Icône")
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: 14
                font.weight: Font.Bold
            }

            GridView {
                id: icons
                objectName: "channelIconGrid"
                // Six cells a row, 6 px apart: each cell carries its gap on its right, the last one's
                // past the column's edge.
                Layout.fillWidth: true
                Layout.rightMargin: -6
                Layout.preferredHeight: Math.min(220, Math.ceil(count / 6) * cellHeight)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                cellWidth: width / 6
                cellHeight: cellWidth
                model: ChannelIcons.entries
                // One Tab stop: the arrow keys walk the icons from the chosen one, Enter or Space
                // chooses the current one.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Icône")
                onActiveFocusChanged: {
                    if (activeFocus) {
                        const chosen = ChannelIcons.entries.findIndex(entry => entry.key === form.selectedKey);
                        if (chosen >= 0)
                            currentIndex = chosen;
                    }
                }
                Keys.onReturnPressed: chooseCurrent()
                Keys.onEnterPressed: chooseCurrent()
                Keys.onSpacePressed: chooseCurrent()
                function chooseCurrent() {
                    if (currentIndex >= 0)
                        form.selectedKey = ChannelIcons.entries[currentIndex].key;
                }

                // qmllint disable unqualified
                delegate: Item {
                    id: cell
                    required property var modelData
                    readonly property bool selected: modelData.key === form.selectedKey
                    readonly property bool keyboardCurrent: GridView.isCurrentItem && icons.activeFocus
                    width: icons.cellWidth
                    height: icons.cellHeight
                    // The current cell holds the grid's focus: it is what the reader reads.
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: cell.modelData.label
                    Accessible.checkable: true
                    Accessible.checked: cell.selected
                    Accessible.focusable: true
                    Accessible.focused: cell.keyboardCurrent
                    Accessible.onPressAction: form.selectedKey = cell.modelData.key

                    Rectangle {
                        anchors.fill: parent
                        anchors.rightMargin: 6
                        anchors.bottomMargin: 6
                        radius: 10
                        border.width: 1.5
                        border.color: cell.selected ? ZentroviaTheme.primary : "transparent"
                        color: cell.selected ? ZentroviaTheme.primaryContainer
                                             : Qt.rgba(ZentroviaTheme.surfaceContainerHighest.r,
                                                       ZentroviaTheme.surfaceContainerHighest.g,
                                                       ZentroviaTheme.surfaceContainerHighest.b, 0.55)
                        FocusMark {
                            shown: cell.keyboardCurrent
                            background: ZentroviaTheme.surfaceContainerHigh
                            radius: parent.radius + gap
                            gap: 2
                        }

                        AppIcon {
                            anchors.centerIn: parent
                            name: cell.modelData.glyph
                            size: 22
                            color: cell.selected ? ZentroviaTheme.primary : ZentroviaTheme.listRowIcon
                        }
                        HoverHandler {
                            id: cellHover
                        }
                        TapHandler {
                            onTapped: form.selectedKey = cell.modelData.key
                        }
                        PlainToolTip {
                            wanted: cellHover.hovered
                            text: cell.modelData.label
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    footer: DialogButtons {
        Button {
            objectName: "channelEditorCancel"
            text: qsTr("Annuler")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.close()
        }
        RaisedButton {
            id: confirmButton
            objectName: "channelEditorConfirm"
            text: dialog.confirmLabel // own text
            highlighted: true
            font.capitalization: Font.MixedCase
            onClicked: dialog.confirm()
            contentItem: Text {
                text: confirmButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // A highlighted button wears the filled buttons' colour, not the primary one.
                color: ZentroviaTheme.filledButtonForeground
                font: confirmButton.font
            }
        }
    }
}
