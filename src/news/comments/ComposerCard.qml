import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The comments panel's composer: the reply banner in reply mode, the signed-in note or the guest's
// name and e-mail, the comment field and the button. It edits the panel state's fields and asks it
// to post.
Rectangle {
    id: card

    required property DiscuzCommentsPanelState panelState

    implicitHeight: content.height + 14 + 12
    radius: 14
    color: ZentroviaTheme.surfaceContainerLow
    border.width: 1
    border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                          ZentroviaTheme.outlineVariant.b, 0.55)

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28

        Item {
            objectName: "replyBanner"
            visible: card.panelState.replying
            width: parent.width
            height: visible ? Math.max(cancel.height, replyText.implicitHeight) + 4 : 0

            AppIcon {
                id: replyIcon
                anchors.verticalCenter: cancel.verticalCenter
                name: "reply"
                size: 18
                color: ZentroviaTheme.primary
            }
            Text {
                id: replyText
                objectName: "replyBannerText"
                anchors.left: replyIcon.right
                anchors.leftMargin: 6
                anchors.right: cancel.left
                anchors.verticalCenter: cancel.verticalCenter
                text: qsTr("Réponse à ") + card.panelState.replyToName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ZentroviaTheme.primary
                font.pixelSize: ZentroviaTheme.labelLarge.size
                font.weight: Font.Bold
            }
            ToolButton {
                id: cancel
                objectName: "replyCancel"
                anchors.right: parent.right
                width: 30
                height: 30
                padding: 0
                onClicked: card.panelState.clearReply()
                contentItem: AppIcon {
                    name: "close"
                    size: 18
                    color: ZentroviaTheme.onSurfaceVariant
                }
                PlainToolTip {
                    text: qsTr("Annuler")
                }
                Accessible.name: qsTr("Annuler")
            }
        }

        Text {
            objectName: "signedInNote"
            visible: card.panelState.signedIn
            width: parent.width
            bottomPadding: 8
            text: qsTr("Connecté — votre profil sera utilisé.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.labelMedium.size
        }

        Row {
            objectName: "guestFields"
            visible: !card.panelState.signedIn
            width: parent.width
            height: visible ? nameField.height + 10 : 0
            spacing: 10

            TextField {
                id: nameField
                objectName: "guestName"
                width: (parent.width - parent.spacing) / 2
                placeholderText: qsTr("Nom")
                // The hint is the field's only visible label.
                Accessible.name: placeholderText
                placeholderTextColor: ZentroviaTheme.placeholderText
                inputMethodHints: Qt.ImhNoPredictiveText
                text: card.panelState.guestName
                onTextEdited: card.panelState.guestName = text
            }
            TextField {
                objectName: "guestEmail"
                width: (parent.width - parent.spacing) / 2
                placeholderText: qsTr("Email")
                Accessible.name: placeholderText
                placeholderTextColor: ZentroviaTheme.placeholderText
                inputMethodHints: Qt.ImhEmailCharactersOnly
                text: card.panelState.guestEmail
                onTextEdited: card.panelState.guestEmail = text
            }
        }

        // 3 to 6 lines high; longer texts scroll inside.
        ScrollView {
            id: commentScroll
            readonly property real lineHeight: commentField.font.pixelSize * 1.4
            width: parent.width
            height: Math.min(Math.max(commentField.implicitHeight, 3 * lineHeight + commentField.topPadding
                                      + commentField.bottomPadding),
                             6 * lineHeight + commentField.topPadding + commentField.bottomPadding)

            MultiLineField {
                id: commentField
                objectName: "commentField"
                placeholderText: card.panelState.replying ? qsTr("Écrire une réponse…") : qsTr("Écrire un commentaire…")
                Accessible.name: card.panelState.replying ? qsTr("Votre réponse") : qsTr("Votre commentaire")
                placeholderTextColor: ZentroviaTheme.placeholderText
                wrapMode: TextArea.Wrap
                textFormat: TextEdit.PlainText
                // Inside its own rounded box: the text keeps clear of the border.
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                text: card.panelState.commentText
                onTextChanged: card.panelState.commentText = text
                background: Rectangle {
                    radius: 10
                    color: ZentroviaTheme.surface
                    border.width: commentField.activeFocus ? 2 : 1
                    border.color: commentField.activeFocus ? ZentroviaTheme.primary : ZentroviaTheme.outlineVariant
                }
            }
        }

        Item {
            width: parent.width
            height: 10
        }

        RaisedButton {
            id: send
            objectName: "commentSubmit"
            anchors.right: parent.right
            enabled: !card.panelState.submitting
            highlighted: true
            Material.accent: ZentroviaTheme.primary
            onClicked: card.panelState.submit()
            Accessible.name: card.panelState.replying ? qsTr("Répondre") : qsTr("Publier")
            contentItem: Row {
                spacing: 8
                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        padding: 0
                        visible: card.panelState.submitting
                        running: visible
                        Material.accent: ZentroviaTheme.onPrimary
                    }
                    AppIcon {
                        visible: !card.panelState.submitting
                        name: "send"
                        size: 18
                        color: ZentroviaTheme.onPrimary
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.panelState.replying ? qsTr("Répondre") : qsTr("Publier")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onPrimary
                    font.pixelSize: ZentroviaTheme.labelLarge.size
                    font.weight: 600
                }
            }
        }
    }
}
