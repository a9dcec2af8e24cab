import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// The life-event sheet of the community composer: the kind and a detail. Only "Terminé" hands them
// to the composer (the detail trimmed, even without a kind); any other closing changes nothing.
BottomSheet {
    id: sheet
    objectName: "lifeEventSheet"

    property CommunityComposerState composerState
    property string workingKind

    maxHeightRatio: 1
    onAboutToShow: {
        workingKind = composerState ? composerState.lifeEvent : ""
        detail.text = composerState ? composerState.lifeEventDetail : ""
    }
    onChosen: composerState.chooseLifeEvent(workingKind, detail.text)

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        text: qsTr("Événement marquant")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleMedium.size
        font.weight: Font.ExtraBold
    }

    CommunityChoiceChips {
        objectName: "lifeEventChips"
        Layout.fillWidth: true
        Layout.margins: 16
        noneText: qsTr("Aucun")
        choices: sheet.composerState ? sheet.composerState.lifeEvents() : []
        selected: sheet.workingKind
        onPicked: key => sheet.workingKind = key
    }

    Text {
        Layout.leftMargin: 16
        text: qsTr("Titre / détail")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: 12
    }
    TextField {
        id: detail
        objectName: "lifeEventDetail"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        placeholderText: qsTr("Ex. Nouveau poste")
        placeholderTextColor: ZentroviaTheme.placeholderText
        Accessible.name: qsTr("Titre / détail")
    }

    RaisedButton {
        objectName: "lifeEventDone"
        Layout.fillWidth: true
        Layout.margins: 16
        highlighted: true
        // own text
        text: qsTr("Terminé")
        onClicked: sheet.choose(true)
    }
}
