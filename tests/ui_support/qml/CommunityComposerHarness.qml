import QtQuick
import Zentrovia.Theme
import Zentrovia.Community

// Test harness of the community composer: the composer of `composerState` (set from C++) at the top
// of a page-sized area, where its sheets rise.
Rectangle {
    id: harness

    property CommunityComposerState composerState

    color: ZentroviaTheme.pageBackground

    CommunityComposer {
        anchors.left: parent.left
        anchors.right: parent.right
        composerState: harness.composerState
        sheetArea: harness
    }
}
