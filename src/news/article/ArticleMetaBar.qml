import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// Who wrote a post and when, and how long it reads: the author's round picture (or initial), the
// name, then one wrapping line with the date and the reading time.
Item {
    id: bar

    property string name
    property string avatarUrl
    property string dateLabel
    property int readingMinutes: 1

    implicitHeight: Math.max(avatar.height, details.implicitHeight)

    Item {
        id: avatar
        objectName: "metaBarAvatar"
        width: 48
        height: 48
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            id: initialDisc
            anchors.fill: parent
            radius: 24
            visible: !picture.ready
            color: Qt.rgba(252 / 255, 95 / 255, 32 / 255, 0.18)

            Text {
                objectName: "metaBarInitial"
                anchors.centerIn: parent
                text: SiteText.initialOf(bar.name)
                textFormat: Text.PlainText
                color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                font.pixelSize: 18
                font.weight: 800
            }
        }
        SiteImage {
            id: picture
            anchors.fill: parent
            radius: 24
            source: bar.avatarUrl
        }
    }

    Column {
        id: details
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "metaBarName"
            width: parent.width
            text: bar.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.titleSmall.size
            font.weight: 800
        }

        // Items 6 apart, lines 4 apart: each piece carries its own trailing gap and line gap.
        Flow {
            width: parent.width

            Repeater {
                model: [
                    { icon: "calendar_today", text: "" },
                    { icon: "", text: bar.dateLabel },
                    { icon: "", text: "•" },
                    { icon: "schedule", text: "" },
                    { icon: "", text: qsTr("%1 min de lecture").arg(bar.readingMinutes) }
                ]
                delegate: Item {
                    id: piece

                    required property var modelData

                    width: (modelData.icon !== "" ? 13 : label.implicitWidth) + 6
                    height: 18 + 4
                    visible: modelData.icon !== "" || modelData.text !== ""

                    AppIcon {
                        visible: piece.modelData.icon !== ""
                        anchors.verticalCenter: label.verticalCenter
                        name: piece.modelData.icon
                        size: 13
                        color: ZentroviaTheme.onSurfaceVariant
                    }
                    Text {
                        id: label
                        objectName: piece.modelData.text.indexOf("min de lecture") >= 0 ? "metaBarMinutes" : ""
                        visible: piece.modelData.icon === ""
                        height: 18
                        verticalAlignment: Text.AlignVCenter
                        text: piece.modelData.text
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.onSurfaceVariant
                        font.pixelSize: ZentroviaTheme.labelMedium.size
                        font.weight: 600
                        font.letterSpacing: ZentroviaTheme.labelMedium.letterSpacing
                    }
                }
            }
        }
    }
}
