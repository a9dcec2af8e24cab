import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.News

// What readers think of a review's game, under the verdict: their average and count, the way to the
// game's reader reviews and, for a signed-in member, a reader review to send for moderation. Given by
// the page: the review figures (`extras`, the site's reply) and its site handle; it asks the page to
// open the game (`openGameRequested`) and tells it when a reader review went out (`reviewSubmitted`).
Item {
    id: section

    property var extras: ({})
    property SiteApi api: null

    signal openGameRequested(double gameId, string readersUrl)
    signal reviewSubmitted

    implicitHeight: box.height + 8

    ReaderReviewsSectionState {
        id: sectionState
        extras: section.extras
        api: section.api
        onReviewSubmitted: section.reviewSubmitted()
    }

    // The translucent card of the review look is made for its navy panels: over the page's white card
    // of light mode its light text would not read, so it lies on the review navy in both modes.
    Rectangle {
        anchors.fill: box
        radius: box.decoration.radius
        color: ZentroviaReviewTheme.panelColor
    }

    DecoratedBox {
        id: box
        width: parent.width
        height: content.height + 28
        decoration: ZentroviaReviewTheme.critiqueCardDecoration()

        Column {
            id: content
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10

            ReviewText {
                width: parent.width
                text: qsTr("L'AVIS DES LECTEURS")
                textStyle: ZentroviaReviewTheme.sectionLabel
                font.pixelSize: 12
                font.letterSpacing: 2.0
                Accessible.role: Accessible.Heading
            }
            Text {
                objectName: "readerGameName"
                visible: text !== ""
                width: parent.width
                text: sectionState.gameName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E8F1FF"
                font.pixelSize: 14
                font.weight: 700
            }
            ReviewText {
                objectName: "readerSummary"
                width: parent.width
                text: sectionState.summary
                textStyle: sectionState.hasReaderReviews ? ZentroviaReviewTheme.bodyText : ZentroviaReviewTheme.mutedText
            }

            Button {
                objectName: "readerGameButton"
                visible: sectionState.showsGameButton
                enabled: sectionState.gameId > 0
                width: parent.width
                flat: true
                onClicked: section.openGameRequested(sectionState.gameId, sectionState.readersUrl)
                Accessible.name: qsTr("Voir les avis sur la fiche jeu")
                background: Rectangle {
                    implicitHeight: 40
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(232 / 255, 241 / 255, 1, parent.enabled ? 0.5 : 0.2)
                }
                contentItem: Text {
                    text: qsTr("Voir les avis sur la fiche jeu")
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "#E8F1FF"
                    opacity: parent.enabled ? 1 : 0.45
                    font.pixelSize: 14
                    font.weight: 600
                }
            }

            Column {
                objectName: "readerReviewForm"
                visible: sectionState.gameId > 0
                width: parent.width
                spacing: 10

                ReviewText {
                    width: parent.width
                    topPadding: 4
                    text: qsTr("Votre avis sur le jeu")
                    textStyle: ZentroviaReviewTheme.sectionLabel
                    font.pixelSize: 11
                    font.letterSpacing: 1.2
                }

                Item {
                    objectName: "readerSessionProbe"
                    visible: sectionState.session === ReaderReviewsSectionState.Unknown
                    width: parent.width
                    height: visible ? 36 : 0
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        padding: 0
                        running: parent.visible
                        Material.accent: ZentroviaReviewTheme.reviewBlue
                    }
                }

                ReviewText {
                    objectName: "readerSignInHint"
                    visible: sectionState.session === ReaderReviewsSectionState.SignedOut
                    width: parent.width
                    text: qsTr("Connectez-vous à votre compte Zentrovia (menu du site ou connexion membre) pour publier un avis lecteur.")
                    textStyle: ZentroviaReviewTheme.mutedText
                }

                ReaderReviewForm {
                    visible: sectionState.session === ReaderReviewsSectionState.SignedIn
                    width: parent.width
                    sectionState: sectionState
                }
            }
        }
    }
}
