import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// The one modal bottom sheet of the application: a panel that rises from the bottom of the area it is
// declared in (a page, the hub), over the dim of ModalScrim, with a grab handle and an optional title.
//
//   BottomSheet {
//       id: sheet
//       title: qsTr("Statut de connexion")      // optional; no title row when empty
//       heightRatio: 0.78                        // optional; 0 (default) fits the content
//       onChosen: value => state.apply(value)    // after sheet.choose(value) has closed it
//       onDismissed: ...                         // closed without a choice
//       Repeater { ... }                         // the content, laid out in a column
//   }
//   sheet.open(); sheet.close(); sheet.choose("create")
//
// - Content: the children are laid out top to bottom in a ColumnLayout as wide as the sheet; give
//   them `Layout.fillWidth: true`, and `Layout.fillHeight: true` to the one that takes the rest of a
//   sheet of fixed height (a list, a grid).
// - Height: `heightRatio` > 0 makes the sheet that share of the area's height; otherwise it is as
//   tall as its content, at most `maxHeightRatio` of the area (content beyond that is clipped, so a
//   long content brings its own Flickable).
// - Width: the whole area, at most `maxWidth` px, centred.
// - It closes on a tap beside it, on Escape and on a drag of its handle or title downwards (farther
//   than a quarter of its height or 96 px, or a quick flick); a shorter drag springs back.
// - `choose(value)` closes the sheet and then emits `chosen(value)`; any other closing emits
//   `dismissed()`. Both come after the closing animation has ended, once per opening.
Popup {
    id: sheet

    property string title
    property real heightRatio: 0
    property real maxHeightRatio: 0.9
    property int maxWidth: 640
    default property alias content: body.data

    signal chosen(var value)
    signal dismissed

    function choose(value) {
        if (!opened)
            return
        pendingChoice = value
        hasChoice = true
        close()
    }

    // ---- internals ----
    property var pendingChoice
    property bool hasChoice: false
    // 0 closed, 1 fully risen; animated by the transitions.
    property real rise: 0
    // How far a drag of the handle has pulled the sheet down, in px.
    property real dragOffset: 0
    readonly property real areaHeight: parent ? parent.height : 0
    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real headerHeight: header.implicitHeight

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: ModalScrim {}

    padding: 0
    width: Math.min(areaWidth, maxWidth)
    height: heightRatio > 0 ? Math.round(areaHeight * heightRatio)
                            : Math.min(headerHeight + body.implicitHeight + 12, Math.round(areaHeight * maxHeightRatio))
    x: Math.round((areaWidth - width) / 2)
    y: areaHeight - height * rise + dragOffset

    enter: Transition {
        NumberAnimation { property: "rise"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "rise"; to: 0; duration: 180; easing.type: Easing.InCubic }
    }

    onAboutToShow: {
        dragOffset = 0
        hasChoice = false
        pendingChoice = undefined
    }
    onClosed: {
        dragOffset = 0
        const choice = hasChoice
        const value = pendingChoice
        hasChoice = false
        pendingChoice = undefined
        if (choice)
            chosen(value)
        else
            dismissed()
    }

    NumberAnimation {
        id: springBack
        target: sheet
        property: "dragOffset"
        to: 0
        duration: 160
        easing.type: Easing.OutCubic
    }

    background: Item {
        // Rounded at the top only: the lower rectangle squares the bottom corners.
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: ZentroviaTheme.surfaceContainerLow
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: ZentroviaTheme.surfaceContainerLow
        }
    }

    // Not `contentItem`: that property is deferred, and the ids below must resolve at once.
    contentData: ColumnLayout {
        anchors.fill: parent
        spacing: 0
        clip: true

        Item {
            id: header
            objectName: "bottomSheetHeader"
            Layout.fillWidth: true
            implicitHeight: 34 + (sheet.title !== "" ? titleText.implicitHeight + 10 : 0)

            Rectangle {
                id: handle
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 32
                height: 4
                radius: 2
                color: ZentroviaTheme.onSurface
                opacity: 0.28
            }

            Text {
                id: titleText
                objectName: "bottomSheetTitle"
                visible: sheet.title !== ""
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                y: handle.y + handle.height + 14
                text: sheet.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                font.pixelSize: 16
                font.weight: Font.ExtraBold
            }

            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onTranslationChanged: if (active) sheet.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active) {
                        springBack.stop()
                        return
                    }
                    const far = sheet.dragOffset > Math.min(96, sheet.height / 4)
                    const flicked = centroid.velocity.y > 900
                    if (far || flicked)
                        sheet.close()
                    else
                        springBack.start()
                }
            }
        }

        ColumnLayout {
            id: body
            objectName: "bottomSheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: 12
            spacing: 0
        }
    }
}
