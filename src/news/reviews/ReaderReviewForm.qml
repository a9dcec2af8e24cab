import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// A signed-in member's reader review of the game: title, text, a rating from 0 to 10 in steps of 0.5
// and the button that sends it for moderation. It edits the section state's fields.
Column {
    id: form
    objectName: "readerReviewFields"

    required property ReaderReviewsSectionState sectionState

    spacing: 10
    Material.theme: Material.Dark
    Material.accent: ZentroviaReviewTheme.reviewBlue

    TextField {
        objectName: "readerReviewTitle"
        width: parent.width
        placeholderText: qsTr("Titre de votre avis")
        placeholderTextColor: ZentroviaTheme.placeholderText
        enabled: !form.sectionState.submitting
        text: form.sectionState.title
        onTextEdited: form.sectionState.title = text
    }

    // 3 to 8 lines high; longer texts scroll inside.
    ScrollView {
        readonly property real lineHeight: reviewText.font.pixelSize * 1.4
        readonly property real fieldPadding: reviewText.topPadding + reviewText.bottomPadding
        width: parent.width
        height: Math.min(Math.max(reviewText.implicitHeight, 3 * lineHeight + fieldPadding), 8 * lineHeight + fieldPadding)

        MultiLineField {
            id: reviewText
            objectName: "readerReviewText"
            Accessible.name: qsTr("Votre texte")
            placeholderText: qsTr("Votre texte")
            placeholderTextColor: ZentroviaTheme.placeholderText
            wrapMode: TextArea.Wrap
            textFormat: TextEdit.PlainText
            enabled: !form.sectionState.submitting
            text: form.sectionState.text
            onTextChanged: form.sectionState.text = text
        }
    }

    Item {
        width: parent.width
        height: Math.max(ratingLabel.implicitHeight, slider.implicitHeight)

        Text {
            id: ratingLabel
            objectName: "readerRatingLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Note ") + form.sectionState.ratingText + "/10"
            textFormat: Text.PlainText
            color: "#F2F7FF"
            font.pixelSize: 14
            font.weight: 600
        }
        Slider {
            id: slider
            objectName: "readerRatingSlider"
            anchors.left: ratingLabel.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            from: 0
            to: 10
            stepSize: 0.5
            snapMode: Slider.SnapAlways
            value: form.sectionState.rating
            enabled: !form.sectionState.submitting
            onMoved: form.sectionState.rating = value
            Accessible.name: qsTr("Note sur 10")

            ToolTip {
                parent: slider.handle
                visible: slider.pressed
                contentItem: Text {
                    text: form.sectionState.ratingText
                    textFormat: Text.PlainText
                    color: "white"
                }
            }
        }
    }

    RaisedButton {
        objectName: "readerReviewSubmit"
        width: parent.width
        highlighted: true
        enabled: !form.sectionState.submitting
        onClicked: form.sectionState.submit()
        Accessible.name: qsTr("Envoyer mon avis (modération)")
        contentItem: Item {
            implicitHeight: 20
            Text {
                anchors.centerIn: parent
                visible: !form.sectionState.submitting
                text: qsTr("Envoyer mon avis (modération)")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                font.weight: 600
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                padding: 0
                visible: form.sectionState.submitting
                running: visible
                Material.accent: "white"
            }
        }
    }
}
