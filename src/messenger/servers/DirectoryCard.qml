import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// One public server of the directory: its banner strip, its icon or initials, its name with the
// voice and member counts, and the join button ("Rejoindre", "Ouvrir" once joined, a spinner while
// its join runs).
Rectangle {
    id: card

    property var serverId: 0
    property string title
    property string iconUrl
    property string bannerUrl
    property string initials
    property int voiceOnline: 0
    property int memberCount: 0
    property bool joined: false
    property bool joining: false

    signal join

    implicitHeight: 88 + row.implicitHeight + 24
    radius: ZentroviaTheme.cardRadius
    color: Qt.rgba(ZentroviaTheme.surfaceContainerHighest.r, ZentroviaTheme.surfaceContainerHighest.g,
                   ZentroviaTheme.surfaceContainerHighest.b, 0.55)
    clip: true

    // The banner strip; without a picture (or when it fails) the plain strip, with the headphones
    // only when there is no picture at all.
    Item {
        id: banner
        width: parent.width
        height: 88

        // Rounded at the top with the card, square below; one layer at 85 %, so the two shapes do
        // not darken where they overlap.
        Item {
            anchors.fill: parent
            opacity: 0.85
            Rectangle {
                anchors.fill: parent
                radius: card.radius
                color: "#442127"
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: card.radius
                color: "#442127"
            }
        }
        AppIcon {
            visible: card.bannerUrl === ""
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            name: "headphones"
            size: 40
            color: Qt.rgba(1, 1, 1, 0.24)
        }
        SiteImage {
            objectName: "directoryBanner"
            anchors.fill: parent
            visible: card.bannerUrl !== "" && ready
            source: card.bannerUrl
            topRadius: card.radius
            bottomRadius: 0
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: banner.bottom
        anchors.margins: 12
        spacing: 12

        Rectangle {
            id: initialDisc
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            radius: 26
            color: "#FC5F20"
            SiteImage {
                id: icon
                anchors.fill: parent
                visible: card.iconUrl !== "" && ready
                source: card.iconUrl
                radius: 26
            }
            Text {
                anchors.centerIn: parent
                visible: !icon.visible
                text: card.initials
                textFormat: Text.PlainText
                color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                font.pixelSize: 17
                font.weight: Font.ExtraBold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "directoryCardTitle"
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.onSurface
                font.pixelSize: 16
                font.weight: Font.ExtraBold
            }
            RowLayout {
                spacing: 6
                Rectangle {
                    objectName: "voiceDot"
                    Layout.preferredWidth: 8
                    Layout.preferredHeight: 8
                    radius: 4
                    color: card.voiceOnline >= 1 ? "#23A55A"
                                                 : Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                                           ZentroviaTheme.onSurface.b, 0.45)
                }
                Text {
                    objectName: "voiceOnlineText"
                    text: qsTr("%1 en vocal").arg(card.voiceOnline)
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    opacity: 0.7
                    font.pixelSize: 12
                }
                AppIcon {
                    Layout.leftMargin: 6
                    name: "group"
                    size: 14
                    color: ZentroviaTheme.onSurface
                    opacity: 0.7
                }
                Text {
                    objectName: "memberCountText"
                    text: qsTr("%1 membres").arg(card.memberCount)
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    opacity: 0.7
                    font.pixelSize: 12
                }
            }
        }

        RaisedButton {
            id: joinButton
            objectName: "directoryJoinButton"
            highlighted: true
            enabled: !card.joining
            text: card.joined ? qsTr("Ouvrir") : qsTr("Rejoindre")
            font.capitalization: Font.MixedCase
            Accessible.name: card.joining ? qsTr("Connexion…")
                                          : card.joined ? qsTr("Ouvrir %1").arg(card.title) : qsTr("Rejoindre %1").arg(card.title)
            onClicked: card.join()
            contentItem: Text {
                text: joinButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: card.joining ? 0 : 1
                // A highlighted button wears the filled buttons' colour, not the primary one.
                color: ZentroviaTheme.filledButtonForeground
                font: joinButton.font
            }
            BusyIndicator {
                Material.accent: ZentroviaTheme.filledButtonForeground
                objectName: "directoryJoinSpinner"
                anchors.centerIn: parent
                visible: card.joining
                running: visible
                width: 18
                height: 18
                padding: 0
            }
        }
    }
}
