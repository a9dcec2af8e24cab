import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// Test harness: the review panels' box and the cards' box on a white page, side by side.
Rectangle {
    color: "white"

    DecoratedBox {
        objectName: "panelBox"
        x: 20
        y: 20
        width: 160
        height: 100
        decoration: ZentroviaReviewTheme.critiquesInnerBox()
    }
    DecoratedBox {
        objectName: "cardBox"
        x: 200
        y: 20
        width: 160
        height: 100
        decoration: ZentroviaReviewTheme.critiqueCardDecoration()
    }
}
