import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The facts of a game (genres, developers, platforms, coverage), one row each with a divider
// between rows; without a row the card takes no room.
Rectangle {
    id: card
    objectName: "gameMetaCard"

    /// {icon, label, text, chips} per row.
    property var rows: []

    visible: rows.length > 0
    implicitHeight: visible ? column.implicitHeight + 32 : 0
    height: implicitHeight
    radius: 14
    color: ZentroviaTheme.cardColor
    border.width: 1
    border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                          ZentroviaTheme.outlineVariant.b, 0.55)

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32

        // The column's id inside the delegate: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        Repeater {
            model: card.rows

            Column {
                id: entry
                objectName: "gameMetaRow"

                required property var modelData
                required property int index

                width: column.width

                Item {
                    objectName: "gameMetaDivider"
                    visible: entry.index > 0
                    width: parent.width
                    height: 20

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                       ZentroviaTheme.outlineVariant.b, 0.5)
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(22, details.implicitHeight)

                    AppIcon {
                        name: entry.modelData.icon
                        size: 22
                        color: ZentroviaTheme.primary
                    }
                    Column {
                        id: details
                        x: 34
                        width: parent.width - 34
                        spacing: 6

                        Text {
                            objectName: "gameMetaLabel"
                            width: parent.width
                            text: entry.modelData.label
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: ZentroviaTheme.labelLarge.size
                            font.weight: 700
                        }
                        Text {
                            objectName: "gameMetaText"
                            width: parent.width
                            visible: entry.modelData.chips.length === 0
                            text: entry.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: ZentroviaTheme.bodyMedium.size
                        }
                        Flow {
                            objectName: "gameMetaChips"
                            width: parent.width
                            visible: entry.modelData.chips.length > 0
                            spacing: 8

                            Repeater {
                                model: entry.modelData.chips

                                CompactChip {
                                    required property string modelData
                                    text: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
