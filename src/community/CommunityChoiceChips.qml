import QtQuick
import Zentrovia.Theme

// qmllint disable unqualified
// A wrapping row of choice chips: the "none" chip, then one per choice ({key, text}); the chip of
// `selected` is marked, and a tap reports its key ("" for none) through `picked`.
Flow {
    id: row

    property string noneText
    property var choices: []
    property string selected

    signal picked(string key)

    spacing: 6

    Repeater {
        model: {
            const list = [{
                    "key": "",
                    "text": row.noneText
                }];
            for (let i = 0; i < row.choices.length; ++i)
                list.push(row.choices[i]);
            return list;
        }
        delegate: Rectangle {
            id: chip
            required property var modelData
            readonly property bool isSelected: row.selected === modelData.key
            objectName: "choice-" + (modelData.key === "" ? "none" : modelData.key)
            implicitWidth: label.implicitWidth + 24
            implicitHeight: 32
            radius: 8
            // The chosen chip stands out in both themes: the light container alone read at 1.1:1 on
            // the light sheet.
            color: isSelected ? ZentroviaTheme.primaryContainer : "transparent"
            border.width: isSelected ? 2 : 1
            border.color: isSelected ? ZentroviaTheme.primary : ZentroviaTheme.outline
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.text
            Accessible.checked: isSelected
            Text {
                id: label
                anchors.centerIn: parent
                text: chip.modelData.text
                textFormat: Text.PlainText
                color: chip.isSelected ? ZentroviaTheme.onSecondaryContainer : ZentroviaTheme.onSurface
                font.pixelSize: 13
            }
            TapHandler {
                onTapped: row.picked(chip.modelData.key)
            }
        }
    }
}
