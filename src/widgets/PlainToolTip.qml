import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tooltip whose text may come from the site (a server's name): drawn as plain text, as Qt's own
// tooltip label would read it as markup.
//   PlainToolTip { visible: hover.hovered; text: model.tooltip }
ToolTip {
    id: tip
    delay: 400
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.toolTextColor
    }
}
