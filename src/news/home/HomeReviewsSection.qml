import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// A review section of the home page: its title, then the rail in the review theme's inner box, or
// the section's waiting, failure or empty state.
Column {
    id: section

    property string title
    property string itemLabel
    property string emptyText
    property int status: LoadState.Loading
    property ArticleListModel reviews
    /// Why the section failed: a site that lets only members read it says so, with the sign-in.
    property LoadFailure failure: null

    spacing: 0

    HomeSectionTitle {
        width: parent.width
        title: section.title
        extraGap: 10
    }
    HomeSectionSpinner {
        visible: section.status === LoadState.Loading
        width: parent.width
        height: 400
    }
    HomeMutedText {
        objectName: "reviewsFailure"
        visible: section.status === LoadState.Failed
        width: parent.width
        text: section.failure && section.failure.signInRequired
              ? section.failure.text : qsTr("Impossible de charger cette section pour le moment.")
    }
    SignInAction {
        width: parent.width
        topGap: 8
        failure: section.failure
    }
    HomeMutedText {
        objectName: "reviewsEmpty"
        visible: section.status === LoadState.Ready && section.reviews.count === 0
        width: parent.width
        text: section.emptyText
    }
    // The review theme's inner box (its gradient top to bottom, its border), the rail inside.
    Rectangle {
        readonly property bool shown: section.status === LoadState.Ready && section.reviews.count > 0
        readonly property zentroviaBoxDecoration box: ZentroviaReviewTheme.critiquesInnerBox()

        objectName: "reviewsBox"
        visible: shown
        width: parent.width
        height: shown ? 400 + 24 : 0
        radius: box.radius
        border.width: box.borderWidth
        border.color: box.borderColor
        gradient: Gradient {
            GradientStop {
                position: 0
                color: ZentroviaReviewTheme.critiquesInnerBox().gradientStart
            }
            GradientStop {
                position: 1
                color: ZentroviaReviewTheme.critiquesInnerBox().gradientStop
            }
        }

        HomeReviewRail {
            x: 12
            y: 12
            width: parent.width - 24
            height: 400
            reviews: section.reviews
            badge: section.itemLabel
        }
    }
}
