import QtQuick
import Zentrovia.Theme
import Zentrovia.Community

// Test harness of the community post card: one card for `post` (communityPostParts, set from C++),
// counting what it asks of its host.
Rectangle {
    id: harness

    property var post
    property int authorOpenings: 0
    property var youtubeOpenings: []
    readonly property alias card: card

    color: ZentroviaTheme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: card.height + 24

        CommunityPostCard {
            id: card
            objectName: "postCard"
            x: 12
            y: 12
            width: harness.width - 24
            height: implicitHeight
            // Bound once the test has set a post: a card's post is a value, never undefined.
            Binding on post {
                when: harness.post !== undefined
                value: harness.post
            }
            onOpenAuthor: harness.authorOpenings++
            onOpenYoutube: videoId => harness.youtubeOpenings = harness.youtubeOpenings.concat([videoId])
        }
    }
}
