import QtQuick
import Zentrovia.Theme
import Zentrovia.News

// Test harness: score circles at the diameters and scores the tests read, on the review navy.
Rectangle {
    color: ZentroviaReviewTheme.panelColor

    Row {
        x: 20
        y: 20
        spacing: 24

        ZentroviaReviewScoreCircle {
            objectName: "circle46"
            size: 46
            score: 10.4
        }
        ZentroviaReviewScoreCircle {
            objectName: "circle45"
            size: 45.9
            score: -2
        }
        ZentroviaReviewScoreCircle {
            objectName: "circle80"
            size: 80
            score: 8.25
        }
    }
}
