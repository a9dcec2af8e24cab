import QtQuick

// The games list; a page without fields.
PlainScreen {
    objectName: "GamesScreen"
    title: "Jeux"
}
