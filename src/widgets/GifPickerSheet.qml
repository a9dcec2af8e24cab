import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The GIF sheet of the composers: a search through the site's proxy of KLIPY and a grid of the
// results; a tap closes the sheet with the GIF's URL as the item gives it (`chosen(url)`, possibly
// empty: callers ignore an empty one). Each opening starts afresh on the empty query.
//   GifPickerSheet { id: gifs; onChosen: url => state.chooseGif(url) }   …   gifs.open()
BottomSheet {
    id: sheet
    objectName: "gifPickerSheet"

    heightRatio: 0.72

    Loader {
        id: content
        Layout.fillWidth: true
        Layout.fillHeight: true
        active: sheet.visible
        sourceComponent: ColumnLayout {
            spacing: 0

            GifPickerSheetState {
                id: gifs
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Choisir un GIF")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
                Text {
                    text: "KLIPY"
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.primary
                    font.pixelSize: 11
                    font.weight: Font.ExtraBold
                }
            }

            TextField {
                id: query
                objectName: "gifSearchField"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                placeholderText: qsTr("Rechercher…")
                Accessible.name: qsTr("Rechercher un GIF")
                placeholderTextColor: ZentroviaTheme.placeholderText
                leftPadding: 40
                topPadding: 8
                bottomPadding: 8
                focus: true
                onAccepted: gifs.search(text)
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: ZentroviaTheme.onSurface
                    opacity: 0.7
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 8

                BusyIndicator {
                    Material.accent: ZentroviaTheme.progressIndicator
                    objectName: "gifLoading"
                    anchors.centerIn: parent
                    visible: gifs.loading
                    running: visible
                }
                Text {
                    objectName: "gifMessage"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    horizontalAlignment: Text.AlignHCenter
                    visible: !gifs.loading && (gifs.error !== "" || gifs.empty)
                    text: gifs.error !== "" ? gifs.error : qsTr("Aucun GIF")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ZentroviaTheme.onSurface
                    opacity: 0.75
                }
                GridView {
                    id: grid
                    objectName: "gifGrid"
                    anchors.fill: parent
                    // 12 px around the grid and 8 px between cells: each cell keeps 4 px of its own.
                    anchors.margins: 8
                    visible: !gifs.loading && gifs.error === "" && !gifs.empty
                    clip: true
                    model: gifs.results
                    cellWidth: Math.floor(width / 2)
                    cellHeight: cellWidth
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    // One Tab stop: the arrow keys walk the GIFs, Enter or Space chooses one.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("GIF")
                    Keys.onReturnPressed: chooseCurrent()
                    Keys.onEnterPressed: chooseCurrent()
                    Keys.onSpacePressed: chooseCurrent()
                    // qmllint disable unqualified
                    function chooseCurrent() {
                        if (currentItem)
                            sheet.choose(currentItem.url);
                    }
                    // qmllint enable unqualified
                    delegate: Item {
                        id: cell
                        required property string url
                        required property string source
                        // qmllint disable unqualified
                        width: grid.cellWidth
                        height: grid.cellHeight
                        // qmllint enable unqualified
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Choisir ce GIF")
                        Accessible.focusable: true
                        Accessible.focused: GridView.isCurrentItem && GridView.view.activeFocus

                        FocusMark {
                            shown: cell.GridView.isCurrentItem && cell.GridView.view.activeFocus
                            background: ZentroviaTheme.surfaceContainerLow
                            anchors.margins: 2
                            radius: 12
                        }

                        Item {
                            anchors.fill: parent
                            anchors.margins: 4
                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: Qt.rgba(0, 0, 0, 0.12)
                                visible: !picture.ready
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "gif"
                                    size: 32
                                    color: ZentroviaTheme.onSurface
                                    opacity: 0.6
                                }
                            }
                            RoundedAnimatedImage {
                                id: picture
                                anchors.fill: parent
                                radius: 10
                                source: cell.source
                            }
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        // qmllint disable unqualified
                        TapHandler { onTapped: sheet.choose(cell.url) }
                        // qmllint enable unqualified
                    }
                }
            }
        }
    }
}
