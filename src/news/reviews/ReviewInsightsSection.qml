import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// A review's test details: the tested platform, the sub-score bars and the strong and weak points,
// in the review panels' box. The page shows it only when it has one of them.
DecoratedBox {
    id: section

    property reviewLayout review

    decoration: ZentroviaReviewTheme.critiquesInnerBox()
    implicitHeight: content.height + 36

    Column {
        id: content
        x: 16
        y: 18
        width: parent.width - 32
        spacing: 12

        ReviewText {
            objectName: "insightsHeading"
            width: parent.width
            text: section.review.insightsHeading
            textStyle: ZentroviaReviewTheme.sectionLabel
            font.pixelSize: 12
            font.letterSpacing: 2.0
            Accessible.role: Accessible.Heading
        }

        Row {
            objectName: "insightsPlatform"
            visible: section.review.platform !== ""
            width: parent.width
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "sports_esports"
                size: 18
                color: "#E8F1FF"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 26
                text: qsTr("Plateforme testée: ") + section.review.platform
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E8F1FF"
                font.pixelSize: 14
                font.weight: 700
            }
        }

        Repeater {
            model: section.review.subScores
            delegate: Column {
                id: score

                required property var modelData

                objectName: "subScore"
                width: parent ? parent.width : 0
                spacing: 6

                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, value.implicitHeight)
                    Text {
                        id: label
                        objectName: "subScoreLabel"
                        anchors.left: parent.left
                        anchors.right: value.left
                        anchors.rightMargin: 8
                        text: score.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "#E8F1FF"
                        font.pixelSize: 14
                        font.weight: 700
                    }
                    Text {
                        id: value
                        objectName: "subScoreValue"
                        anchors.right: parent.right
                        text: score.modelData.text
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 14
                        font.weight: 800
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 8
                    radius: 6
                    color: Qt.rgba(1, 1, 1, 0.14)
                    Rectangle {
                        objectName: "subScoreFill"
                        width: parent.width * score.modelData.value / 10
                        height: parent.height
                        radius: 6
                        color: ZentroviaReviewTheme.reviewBlue
                    }
                }
            }
        }

        Row {
            id: prosCons

            readonly property bool hasPros: section.review.pros.length > 0
            readonly property bool hasCons: section.review.cons.length > 0
            readonly property real cardWidth: hasPros && hasCons ? (width - spacing) / 2 : width

            visible: hasPros || hasCons
            width: parent.width
            spacing: 8

            ProsConsCard {
                objectName: "prosCard"
                visible: prosCons.hasPros
                width: prosCons.cardWidth
                title: qsTr("Points forts")
                icon: "thumb_up"
                items: section.review.pros
                accent: "#69F0AE"
            }
            ProsConsCard {
                objectName: "consCard"
                visible: prosCons.hasCons
                width: prosCons.cardWidth
                title: qsTr("Points faibles")
                icon: "thumb_down"
                items: section.review.cons
                accent: "#FF8A80"
            }
        }
    }
}
