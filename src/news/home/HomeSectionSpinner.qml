import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme

// A home section's waiting state: a box of the section's height with a centred spinner.
Item {
    objectName: "sectionSpinner"

    BusyIndicator {
        anchors.centerIn: parent
        running: parent.visible
        Material.accent: ZentroviaTheme.progressIndicator
    }
}
