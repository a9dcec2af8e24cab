import QtQuick
import Zentrovia.Theme

// Pull-to-refresh over a Flickable (a ListView): dragging the content down past its top with the
// mouse and letting go `threshold` pixels or more below it asks for a refresh; the indicator then
// spins until `refreshing` goes back to false. Lay it over the flickable (anchors.fill).
Item {
    id: root

    required property Flickable flickable
    property bool refreshing: false
    property real threshold: 72
    property real strokeWidth: 2.5

    signal refreshRequested

    /// How far the content is pulled below its top, in pixels.
    readonly property real pulled: flickable ? Math.max(0, flickable.originY - flickable.topMargin - flickable.contentY) : 0
    readonly property real progress: Math.min(1, pulled / threshold)

    Connections {
        target: root.flickable
        function onDraggingChanged() {
            if (!root.flickable.dragging && root.pulled >= root.threshold && !root.refreshing)
                root.refreshRequested()
        }
    }

    Rectangle {
        id: disc
        objectName: "pullToRefreshIndicator"
        width: 40
        height: 40
        radius: 20
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.refreshing ? 16 : Math.min(root.pulled, root.threshold * 1.4) - height
        visible: root.refreshing || root.pulled > 0
        color: ZentroviaTheme.surfaceContainerHigh
        border.color: ZentroviaTheme.outlineVariant
        border.width: 1
        Accessible.role: Accessible.ProgressBar
        Accessible.name: root.refreshing ? qsTr("Actualisation") : qsTr("Tirer pour actualiser")

        Behavior on y {
            enabled: root.refreshing
            NumberAnimation {
                duration: 150
            }
        }

        Canvas {
            id: arc
            anchors.fill: parent
            anchors.margins: 10
            property real sweep: root.refreshing ? 0.75 : root.progress * 0.8
            onSweepChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = root.strokeWidth
                ctx.lineCap = "round"
                ctx.strokeStyle = ZentroviaTheme.primary
                ctx.globalAlpha = root.refreshing || root.progress >= 1 ? 1 : 0.5
                const r = width / 2 - root.strokeWidth
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + sweep * 2 * Math.PI)
                ctx.stroke()
            }

            RotationAnimator on rotation {
                running: root.refreshing
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }
}
