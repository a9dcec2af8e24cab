import QtQuick
import Zentrovia.Theme

// A box drawn from a ZentroviaBoxDecoration (ZentroviaReviewTheme.critiquesInnerBox() and the like):
// its fill or gradient, its content, then its border above the content, so a picture or panel that
// reaches the edges keeps the border. Give it a height (or an implicitHeight from its content).
//
// The decorations' gradients slant by a few hundredths of the box's width at most; the box draws them
// top to bottom, which moves no channel of the review navy by more than one step.
Item {
    id: box

    property zentroviaBoxDecoration decoration
    default property alias content: contentArea.data

    Rectangle {
        anchors.fill: parent
        radius: box.decoration.radius
        color: box.decoration.hasGradient ? "transparent" : box.decoration.color
        gradient: box.decoration.hasGradient ? fillGradient : undefined

        Gradient {
            id: fillGradient
            GradientStop {
                position: 0
                color: box.decoration.gradientStart
            }
            GradientStop {
                position: 1
                color: box.decoration.gradientStop
            }
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        radius: box.decoration.radius
        color: "transparent"
        border.width: box.decoration.borderWidth
        border.color: box.decoration.borderColor
    }
}
