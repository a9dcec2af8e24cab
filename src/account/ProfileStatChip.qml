import QtQuick
import Zentrovia.Theme

// One count of a profile page: the value above its label, centred. The own profile shows its
// counts bare in a card; the public profile sets a tint, a padding and its own type sizes.
Rectangle {
    id: chip

    property string value
    property string label
    property color tint: "transparent"
    property real verticalPadding: 0
    property int valuePixelSize: ZentroviaTheme.titleMedium.size
    property int valueWeight: Font.Bold
    property int labelPixelSize: ZentroviaTheme.labelMedium.size
    property int labelWeight: ZentroviaTheme.labelMedium.weight

    implicitHeight: chipColumn.implicitHeight + 2 * verticalPadding
    color: tint
    // Read as one: "12 Abonnés", not two loose texts.
    Accessible.role: Accessible.StaticText
    Accessible.name: chip.value + " " + chip.label
    Column {
        id: chipColumn
        anchors.centerIn: parent
        spacing: 2
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: chip.value
            textFormat: Text.PlainText
            Accessible.ignored: true
            color: ZentroviaTheme.onSurface
            font.pixelSize: chip.valuePixelSize
            font.weight: chip.valueWeight
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: chip.label
            textFormat: Text.PlainText
            Accessible.ignored: true
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: chip.labelPixelSize
            font.weight: chip.labelWeight
        }
    }
}
