import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Zentrovia.Widgets

// A tooltip whose text may come from the site (a server's name): drawn as plain text, as Qt's own
// tooltip label would read it as markup.
//   ToolButton { PlainToolTip { text: qsTr("Joindre") } }     // while the pointer rests on the button
//   PlainToolTip { wanted: hover.hovered; text: model.tooltip } // on an item with a HoverHandler
// - It shows `delay` ms after `wanted` turns true: by default, while the pointer rests on the control
//   it is declared in. Centred above that control, or at `tipX`, `tipY` from its top left.
// - A press on that control puts it away until the pointer has left the control: what the press
//   changed (mute, a menu) is seen without the old text over it.
// - It never shows while a menu, dialog or sheet is open in the window: it would cover their entries.
// - The text is live: a tip that shows while its text changes reads the new one.
// - The tooltip itself is made the first time it shows: lists hold a button per row.
Loader {
    id: holder

    property string text
    /// Whether the tip is asked for: the pointer rests on what it explains.
    property bool wanted: holder.owner !== null && holder.owner.hovered
    property int delay: 400
    property real tipX: NaN
    property real tipY: NaN
    /// The tip's own height once made (to centre it beside its control), 0 before.
    readonly property real tipHeight: (holder.item as T.ToolTip)?.implicitHeight ?? 0

    readonly property T.Control owner: holder.parent as T.Control
    property bool putAway: false
    readonly property bool shown: holder.wanted && !holder.putAway && !popups.any && holder.text !== ""

    anchors.fill: parent
    active: false
    onShownChanged: if (shown) active = true
    onWantedChanged: if (!wanted) putAway = false

    ShownPopups {
        id: popups
        item: holder
    }
    Connections {
        target: holder.owner
        ignoreUnknownSignals: true
        function onPressedChanged() {
            if ((holder.owner as T.AbstractButton)?.pressed)
                holder.putAway = true;
        }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    sourceComponent: ToolTip {
        id: tip
        delay: holder.delay
        visible: holder.shown
        text: holder.text
        x: isNaN(holder.tipX) ? Math.round((holder.width - tip.implicitWidth) / 2) : holder.tipX
        y: isNaN(holder.tipY) ? -tip.implicitHeight - 3 : holder.tipY
        contentItem: Text {
            text: tip.text
            textFormat: Text.PlainText
            font: tip.font
            wrapMode: Text.Wrap
            color: tip.Material.toolTextColor
        }
    }
    // qmllint enable unqualified
}
