import QtQuick
import Zentrovia.Widgets

// A game's page, opened with the game (`Game`, one QVariant) by the pages that lead to it.
PlainScreen {
    objectName: "GameDetailScreen"

    property var game

    title: qsTr("Fiche jeu")
}
