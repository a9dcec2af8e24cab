import QtQuick
import QtQuick.Templates as T
import Zentrovia.Theme

// A button with no look of its own, laid over a row or a tile that its parent draws: it takes the
// taps, the keyboard focus (a Tab stop, pressed with Enter or Space, marked with a focus ring) and
// names the parent's action for screen readers.
//   Rectangle { color: press.hovered ? … : "transparent"
//               PressArea { id: press; name: qsTr("Expulser"); onActivated: sheet.answer("kick") } }
T.AbstractButton {
    id: area

    /// What the press does, read by screen readers.
    property string name
    /// The surface around the parent, that the focus ring must stand out from.
    property color markBackground: ZentroviaTheme.pageBackground
    property real markRadius: 0

    /// It draws its own focus ring (see BarFocusMark).
    readonly property bool marksOwnFocus: true

    signal activated

    anchors.fill: parent
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: name
    onClicked: area.activated()
    Keys.onReturnPressed: area.activated()
    Keys.onEnterPressed: area.activated()

    FocusMark {
        shown: area.visualFocus
        background: area.markBackground
        radius: area.markRadius
        gap: 0
    }
}
