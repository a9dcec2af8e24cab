import QtQuick
import QtQuick.Controls

// The messages of a channel, newest at the bottom, staying on the newest while the member has not
// scrolled away from it; it scrolls to a message or back to the newest when asked.
ListView {
    id: list
    clip: true
    reuseItems: true
    cacheBuffer: 480
    topMargin: 8
    bottomMargin: 12
    leftMargin: 4
    rightMargin: 4
    boundsBehavior: Flickable.StopAtBounds
    // One Tab stop: the arrow keys walk the messages (the current one holds the focus, Tab goes on
    // to its own controls).
    activeFocusOnTab: true
    keyNavigationEnabled: true
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Messages")
    ScrollBar.vertical: ScrollBar {
        id: bar
        objectName: "channelScrollBar"
        // A drag on the bar moves the list without a flick: its end says whether the list stays
        // on the newest message, and meanwhile nothing takes the list back there.
        onPressedChanged: {
            if (pressed)
                landing.stop()
            else
                list.stick = list.atNewest()
        }
    }

    // The newest message is row 0, at the bottom: the list opens there and lays out only
    // what it shows. While the member has not scrolled away from the newest message, the
    // list stays on it as messages arrive and tiles grow (a picture loads).
    verticalLayoutDirection: ListView.BottomToTop
    property bool stick: true
    function atNewest() {
        const tile = itemAtIndex(0)
        return tile !== null && tile.mapToItem(list, 0, tile.height).y <= height - bottomMargin + 2
    }
    onMovementEnded: stick = atNewest()
    // Nothing moves the list meanwhile: no flick, no drag on the bar, no scroll of its own.
    readonly property bool keepsToNewest: stick && !moving && !bar.pressed && !scroll.running
    onContentHeightChanged: if (keepsToNewest) keepAtNewest.restart()
    onCountChanged: if (keepsToNewest) keepAtNewest.restart()
    // The pane itself grows or shrinks (the window, the composer's lines).
    onHeightChanged: if (keepsToNewest) keepAtNewest.restart()

    // After the layout that changed the heights.
    Timer {
        id: keepAtNewest
        interval: 0
        onTriggered: list.toEnd()
    }
    // After the next frame, the sent message laid out.
    Timer {
        id: endAfterFrame
        interval: 16
        onTriggered: {
            const from = list.contentY
            list.toEnd()
            const to = list.contentY
            list.contentY = from
            scroll.messageIndex = -1
            scroll.from = from
            scroll.to = to
            scroll.duration = 220
            scroll.easing.type = Easing.OutQuad
            scroll.restart()
        }
    }

    function toEnd() {
        positionViewAtBeginning()
        // Qt may leave the newest tile on the list's edge, inside its bottom margin.
        const tile = itemAtIndex(0)
        if (tile !== null) {
            const inside = tile.mapToItem(list, 0, tile.height).y - (height - bottomMargin)
            if (inside > 0)
                contentY += inside
        }
    }

    function scrollToIndex(index) {
        stick = false
        const from = contentY
        positionViewAtIndex(index, ListView.End)
        const to = contentY
        contentY = from
        scroll.messageIndex = index
        scroll.from = from
        scroll.to = to
        scroll.duration = 280
        scroll.easing.type = Easing.OutCubic
        scroll.restart()
    }
    function scrollToEndSoon() {
        stick = true
        endAfterFrame.restart()
    }

    // Heights below the view are estimates until their tiles exist: the scroll lands
    // exactly once it has run.
    NumberAnimation {
        id: scroll
        property int messageIndex: -1
        target: list
        property: "contentY"
        onFinished: {
            if (messageIndex >= 0) {
                list.positionViewAtIndex(messageIndex, ListView.End)
                landing.tries = 0
                landing.still = 0
                landing.restart()
            } else {
                list.toEnd()
            }
        }
    }
    // Tiles made ahead of the view (the cache buffer) replace estimated heights with
    // real ones and may move the message again: it is put back until it has stayed in
    // place for a few ticks running (two seconds at most), or until the member scrolls.
    Timer {
        id: landing
        property int tries: 0
        property int still: 0
        interval: 50
        repeat: true
        onTriggered: {
            const tile = list.itemAtIndex(scroll.messageIndex)
            const off = tile ? Math.abs(tile.mapToItem(list, 0, 0).y) : 0
            const placed = off < 1 || list.atYBeginning || list.atYEnd
            still = placed ? still + 1 : 0
            if (still >= 4 || ++tries >= 40) {
                stop()
                return
            }
            if (!placed)
                list.positionViewAtIndex(scroll.messageIndex, ListView.End)
        }
    }
    onMovementStarted: landing.stop()
    // Whether a scroll to a message is still under way (it has landed once this is false).
    readonly property bool scrolling: scroll.running || landing.running
}
