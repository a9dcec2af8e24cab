import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The agenda row of the home page: a horizontal rail of event cards (picture, day and month badge,
// category, title, place and price). A tap hands the event to the host.
ListView {
    id: rail

    /// A card was tapped: its row in the model.
    signal eventOpened(int row)

    /// The events shown.
    property GeekEventListModel events

    objectName: "homeEventsRail"
    model: events
    implicitHeight: 268
    orientation: ListView.Horizontal
    spacing: 12
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // Ids of this file inside the delegate: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    delegate: Item {
        id: card

        required property int index
        required property string title
        required property string imageUrl
        required property string dayLabel
        required property string monthLabel
        required property string categoryText
        required property string placeText
        required property string priceText

        objectName: "eventCard"
        width: 260
        height: rail.height
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.onPressAction: activate()

        function activate() {
            rail.eventOpened(index)
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: ZentroviaTheme.dark ? "#442127" : ZentroviaTheme.surface

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: ZentroviaTheme.onSurface
                opacity: tap.pressed ? 0.10 : tap.containsMouse ? 0.04 : 0
            }
        }

        Item {
            anchors.fill: parent

            Item {
                id: picture
                width: parent.width
                height: 128

                SiteImage {
                    anchors.fill: parent
                    source: card.imageUrl
                    cover: true
                    topRadius: 16
                    bottomRadius: 0
                    fallback: Component {
                        Item {
                            // A taller rounded box, cut at the picture's bottom edge.
                            clip: true

                            Rectangle {
                                width: parent.width
                                height: parent.height + 16
                                radius: 16
                                color: ZentroviaTheme.surfaceContainerHighest
                            }
                            AppIcon {
                                objectName: "eventFallbackIcon"
                                anchors.centerIn: parent
                                name: "event"
                                size: 36
                                color: Qt.rgba(1, 1, 1, 0.54)
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop {
                            position: 0
                            color: "transparent"
                        }
                        GradientStop {
                            position: 1
                            color: "#88071123"
                        }
                    }
                }
                Rectangle {
                    objectName: "eventBadge"
                    visible: card.dayLabel !== ""
                    x: 10
                    y: 10
                    width: 48
                    height: badge.implicitHeight + 12
                    radius: 10
                    // The brand orange's deep shade: the light day and month read on it.
                    color: "#AD3A0E"

                    Column {
                        id: badge
                        anchors.centerIn: parent
                        spacing: 2

                        Text {
                            objectName: "eventDay"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: card.dayLabel
                            textFormat: Text.PlainText
                            color: "#F7F9FC"
                            font.pixelSize: 16
                            font.weight: Font.Black
                            lineHeightMode: Text.FixedHeight
                            lineHeight: 16
                        }
                        Text {
                            objectName: "eventMonth"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: card.monthLabel
                            textFormat: Text.PlainText
                            color: Qt.rgba(0.969, 0.976, 0.988, 0.9)
                            font.pixelSize: 10
                            font.weight: 800
                            font.letterSpacing: 0.4
                        }
                    }
                }
            }

            Column {
                x: 12
                y: picture.height + 10
                width: parent.width - 24
                height: parent.height - y - 12
                spacing: 0

                Text {
                    objectName: "eventCategory"
                    visible: card.categoryText !== ""
                    width: parent.width
                    text: card.categoryText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZentroviaTheme.primary
                    font.pixelSize: 10
                    font.weight: 800
                    font.letterSpacing: 0.4
                }
                Item {
                    width: 1
                    height: 4
                }
                Text {
                    id: eventTitle
                    objectName: "eventTitle"
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleSmall.size
                    font.weight: 800
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.2
                }
            }

            // Place and price at the bottom of the card.
            Column {
                x: 12
                width: parent.width - 24
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                spacing: 4

                Row {
                    width: parent.width
                    spacing: 4

                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "place_outlined"
                        size: 14
                        color: ZentroviaTheme.onSurfaceVariant
                    }
                    Text {
                        objectName: "eventPlace"
                        width: parent.width - 18
                        text: card.placeText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: ZentroviaTheme.onSurfaceVariant
                        font.pixelSize: ZentroviaTheme.bodySmall.size
                    }
                }
                Text {
                    objectName: "eventPrice"
                    visible: card.priceText !== ""
                    width: parent.width
                    text: card.priceText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZentroviaTheme.primary
                    font.pixelSize: ZentroviaTheme.labelSmall.size
                    font.weight: Font.Bold
                }
            }
        }

        MouseArea {
            id: tap
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.activate()
        }
    }
    // qmllint enable unqualified
}
