import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// The mood and activity sheet of the community composer. The chips change working copies only;
// "Terminé" hands them to the composer, any other closing leaves its choice as it was.
BottomSheet {
    id: sheet
    objectName: "moodSheet"

    property CommunityComposerState composerState
    property string workingMood
    property string workingActivity

    maxHeightRatio: 1
    onAboutToShow: {
        workingMood = composerState ? composerState.mood : ""
        workingActivity = composerState ? composerState.activity : ""
    }
    onChosen: composerState.chooseMoodActivity(workingMood, workingActivity)

    component Heading: Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.topMargin: 8
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleSmall.size
        font.weight: Font.Bold
    }

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        text: qsTr("Humeur et activité")
        textFormat: Text.PlainText
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleMedium.size
        font.weight: Font.ExtraBold
    }

    Heading {
        text: qsTr("Humeur")
    }
    CommunityChoiceChips {
        objectName: "moodChips"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        noneText: qsTr("Aucune")
        choices: sheet.composerState ? sheet.composerState.moods() : []
        selected: sheet.workingMood
        onPicked: key => sheet.workingMood = key
    }

    Heading {
        text: qsTr("Activité")
    }
    CommunityChoiceChips {
        objectName: "activityChips"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        noneText: qsTr("Aucune")
        choices: sheet.composerState ? sheet.composerState.activities() : []
        selected: sheet.workingActivity
        onPicked: key => sheet.workingActivity = key
    }

    RaisedButton {
        objectName: "moodDone"
        Layout.fillWidth: true
        Layout.margins: 16
        highlighted: true
        // own text
        text: qsTr("Terminé")
        onClicked: sheet.choose(true)
    }
}
