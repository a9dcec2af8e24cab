import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The directory of public servers: a search, the ways to create a server or join by invitation, and
// one card per server with its join button.
Item {
    id: pane
    objectName: "MessengerDirectoryPane"

    /// The hub that opens a joined server; none shows the pane alone.
    property MessengerHubScreenState hubState
    readonly property alias paneState: directory

    signal createServer
    signal joinViaInvite

    readonly property color muted: Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                           ZentroviaTheme.onSurface.b, 0.65)

    MessengerDirectoryPaneState {
        id: directory
        hub: pane.hubState
        searchText: search.text
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Text {
            Layout.fillWidth: true
            text: qsTr("Annuaire")
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: 24
            font.weight: Font.ExtraBold
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Découvrez des serveurs publics et rejoignez leurs salons vocaux.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: pane.muted
            font.pixelSize: 14
        }

        TextField {
            id: search
            objectName: "directorySearch"
            Layout.fillWidth: true
            placeholderText: qsTr("Rechercher un serveur…")
            Accessible.name: placeholderText
            placeholderTextColor: ZentroviaTheme.placeholderText
            leftPadding: 44
            rightPadding: 48
            inputMethodHints: Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeySearch
            onAccepted: directory.search(text)
            background: Rectangle {
                radius: ZentroviaTheme.fieldRadius
                color: ZentroviaTheme.textFieldFill
            }
            AppIcon {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: pane.muted
            }
            ToolButton {
                objectName: "directorySearchButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: directory.load()
                Accessible.name: qsTr("Rechercher")
                contentItem: AppIcon {
                    name: "arrow_forward"
                    size: 20
                    color: ZentroviaTheme.onSurface
                }
                PlainToolTip {
                    text: qsTr("Rechercher")
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "directoryCreateButton"
                text: qsTr("Créer un serveur")
                flat: true
                font.capitalization: Font.MixedCase
                icon.source: ""
                onClicked: pane.createServer()
                contentItem: Row {
                    spacing: 8
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "add"; size: 18; color: ZentroviaTheme.primary }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Créer un serveur")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.primary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: ZentroviaTheme.buttonRadius
                    color: "transparent"
                    border.width: 1
                    border.color: ZentroviaTheme.outline
                }
            }
            Button {
                objectName: "directoryInviteButton"
                text: qsTr("Code d’invitation")
                flat: true
                font.capitalization: Font.MixedCase
                icon.source: ""
                onClicked: pane.joinViaInvite()
                contentItem: Row {
                    spacing: 8
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "link"; size: 18; color: ZentroviaTheme.primary }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Code d’invitation")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.primary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: ZentroviaTheme.buttonRadius
                    color: "transparent"
                    border.width: 1
                    border.color: ZentroviaTheme.outline
                }
            }
        }

        // The body: a spinner, the error with "Réessayer", the explanation of an empty directory, or
        // the cards.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                Material.accent: ZentroviaTheme.progressIndicator
                objectName: "directorySpinner"
                anchors.centerIn: parent
                visible: directory.status === LoadState.Loading
                running: visible
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width
                visible: directory.status === LoadState.Failed
                spacing: 12
                Text {
                    objectName: "directoryError"
                    Layout.fillWidth: true
                    text: directory.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: ZentroviaTheme.error
                    font.pixelSize: 14
                }
                RaisedButton {
                    objectName: "directoryRetry"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: qsTr("Réessayer")
                    font.capitalization: Font.MixedCase
                    onClicked: directory.load()
                }
            }

            Text {
                objectName: "directoryEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width, 520)
                visible: directory.status === LoadState.Empty
                text: qsTr("Aucun serveur public pour le moment.") + "\n\n"
                      + qsTr("Un serveur n’apparaît ici que s’il est « Listé dans l’annuaire » (à la création, ou dans Paramètres du serveur).")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: pane.muted
                font.pixelSize: 16
            }

            ListView {
                id: cards
                objectName: "directoryCards"
                anchors.fill: parent
                visible: directory.status === LoadState.Ready
                clip: true
                spacing: 10
                model: directory.servers

                // qmllint disable unqualified
                delegate: DirectoryCard {
                    required property int index
                    required serverId
                    required title
                    required iconUrl
                    required bannerUrl
                    required initials
                    required voiceOnline
                    required memberCount
                    required joined

                    objectName: "directoryCard-" + serverId
                    width: cards.width
                    joining: directory.joiningId !== 0 && Number(directory.joiningId) === Number(serverId)
                    onJoin: directory.join(index)
                }
                // qmllint enable unqualified
            }
            PullToRefresh {
                anchors.fill: cards
                visible: cards.visible
                flickable: cards
                refreshing: directory.status === LoadState.Loading
                onRefreshRequested: directory.load()
            }
        }
    }
}
