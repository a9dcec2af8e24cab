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

    // The gradient stands inline: Qt 6.4 draws nothing for a Rectangle whose gradient is bound to a
    // Gradient declared elsewhere, which left the panels' light text on the page. A plain fill is a
    // gradient of one colour.
    Rectangle {
        anchors.fill: parent
        radius: box.decoration.radius
        gradient: Gradient {
            GradientStop {
                position: 0
                color: box.decoration.hasGradient ? box.decoration.gradientStart : box.decoration.color
            }
            GradientStop {
                position: 1
                color: box.decoration.hasGradient ? box.decoration.gradientStop : box.decoration.color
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
