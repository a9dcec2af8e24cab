import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Shell

// The window's own title bar: logo and title in the drag area, the update badge while an update is
// pending, then minimise, maximise or restore, and close.
Rectangle {
    id: bar

    readonly property alias titleBarState: titleState
    readonly property color titleColor: ZentroviaTheme.titleBarForeground
    readonly property color buttonHover: Qt.rgba(1, 1, 1, 0.12)

    implicitHeight: 36
    height: 36
    color: ZentroviaTheme.titleBarSurface
    Material.theme: Material.Dark

    TitleBarState {
        id: titleState
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: dragArea
            objectName: "titleBarDragArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Image {
                    id: logo
                    anchors.verticalCenter: parent.verticalCenter
                    height: 18
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/assets/zentrovia_logo.png"
                    sourceSize.height: 36
                    smooth: true
                    mipmap: true
                    visible: status !== Image.Error
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: logo.status === Image.Error
                    name: "sports_esports"
                    size: 16
                    color: bar.titleColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Zentrovia Messenger")
                    textFormat: Text.PlainText
                    color: bar.titleColor
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    font.letterSpacing: 0.2
                }
            }

            DragHandler {
                target: null
                onActiveChanged: if (active) titleState.startDrag()
            }
            TapHandler {
                onDoubleTapped: titleState.toggleMaximize()
            }
        }

        TitleBarIconButton {
            objectName: "updateButton"
            visible: titleState.updatePending
            tooltip: titleState.updateTooltip
            hoverColor: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.35)
            onPressed: titleState.openUpdate()

            Item {
                width: 16
                height: 16
                AppIcon {
                    name: "system_update"
                    size: 16
                    color: "#FC5F20"
                }
                Rectangle {
                    x: 11
                    y: -3
                    width: 8
                    height: 8
                    radius: 4
                    color: "#FC5F20"
                }
            }
        }

        TitleBarIconButton {
            objectName: "minimizeButton"
            tooltip: qsTr("Réduire")
            hoverColor: bar.buttonHover
            onPressed: titleState.minimize()
            AppIcon { name: "remove"; size: 16; color: bar.titleColor }
        }

        TitleBarIconButton {
            objectName: "maximizeButton"
            tooltip: titleState.maximizeTooltip
            hoverColor: bar.buttonHover
            onPressed: titleState.toggleMaximize()
            AppIcon { name: titleState.maximizeIcon; size: titleState.maximizeIconSize; color: bar.titleColor }
        }

        TitleBarIconButton {
            objectName: "closeButton"
            tooltip: qsTr("Fermer")
            hoverColor: "#E81123"
            onPressed: titleState.close()
            AppIcon { name: "close"; size: 16; color: bar.titleColor }
        }
    }
}
