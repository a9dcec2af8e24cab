import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Widgets
import Zentrovia.Voice

// The one-to-one call bar that the private-message pages put above their content while the call
// controller holds a call: the other party, the call's state, the controller's last error and the
// member's buttons. Empty (zero height) without a call.
Rectangle {
    id: bar
    objectName: "dmCallOverlay"

    required property DmCallController controller
    // The signed-in member's user id as the page knows it, 0 until known.
    property int myUserId: 0

    readonly property string error: bar.controller ? bar.controller.error : ""

    implicitHeight: barState.shown ? row.implicitHeight + 24 : 0
    visible: barState.shown
    color: "#442127"

    DmCallBarState {
        id: barState
        call: bar.controller ? bar.controller.call : ({})
        myUserId: bar.myUserId
        muted: bar.controller ? bar.controller.muted : false
    }

    // A raised surface: a soft shadow below the bar.
    Rectangle {
        anchors.top: parent.bottom
        width: parent.width
        height: 6
        gradient: Gradient {
            GradientStop { position: 0; color: "#40000000" }
            GradientStop { position: 1; color: "#00000000" }
        }
    }

    component CallButton: RoundButton {
        id: button
        required property string tip
        required property string iconName
        property color fill: "#F23F43"
        // The glyph's ink: white on the deep fills, dark on the amber (white read at 1.9:1 there).
        property color ink: "white"

        implicitWidth: 42
        implicitHeight: 42
        padding: 0
        Accessible.name: tip
        PlainToolTip {
            text: button.tip
        }
        background: Rectangle {
            radius: width / 2
            color: button.fill
            opacity: button.enabled ? 1 : 0.45
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "white"
                opacity: button.pressed ? 0.24 : button.hovered ? 0.12 : 0
            }
        }
        contentItem: AppIcon {
            name: button.iconName
            size: 20
            color: button.ink
            opacity: button.enabled ? 1 : 0.6
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.25)

            Text {
                anchors.centerIn: parent
                visible: !picture.visible
                text: barState.initial
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            AvatarCircle {
                id: picture
                anchors.fill: parent
                size: 44
                visible: barState.picture !== ""
                name: barState.label
                source: barState.picture
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "dmCallLabel"
                Layout.fillWidth: true
                text: barState.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: 15
                font.weight: Font.ExtraBold
            }
            Label {
                objectName: "dmCallStatus"
                Layout.fillWidth: true
                text: barState.statusLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.75)
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "dmCallError"
                Layout.fillWidth: true
                visible: bar.error !== ""
                text: bar.error
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                // At 11 px a thin stroke never reaches its full colour: a paler red, a heavier weight.
                color: "#FFB4AB"
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }

        CallButton {
            objectName: "dmCallDecline"
            visible: barState.incoming
            tip: qsTr("Refuser")
            iconName: "call_end"
            onClicked: bar.controller.decline()
        }
        CallButton {
            objectName: "dmCallAccept"
            visible: barState.incoming
            tip: qsTr("Accepter")
            iconName: "call"
            fill: "#23A55A"
            onClicked: bar.controller.answer()
        }
        CallButton {
            objectName: "dmCallMicrophone"
            visible: barState.active
            tip: barState.muted ? qsTr("Activer le micro") : qsTr("Couper le micro")
            iconName: barState.muted ? "mic_off" : "mic"
            fill: barState.muted ? "#F0B232" : Qt.rgba(1, 1, 1, 0.18)
            ink: barState.muted ? "#111827" : "white"
            onClicked: bar.controller.toggleMute()
        }
        CallButton {
            objectName: "dmCallHangup"
            visible: !barState.incoming
            tip: qsTr("Raccrocher")
            iconName: "call_end"
            onClicked: bar.controller.hangup()
        }
    }
}
