import QtQuick
import Zentrovia.Widgets
import Zentrovia.News

// The full-width carousel at the top of the home page: one slide per article, advancing by itself
// every 5 s (HomeHeroSliderState), with position dots. Nothing at all without articles.
Item {
    id: slider

    property ArticleListModel items
    /// A slide was tapped: the article as one QVariant.
    signal articleOpened(var article)

    readonly property int count: items ? items.count : 0
    readonly property int index: sliderState.index

    objectName: "homeHeroSlider"
    implicitHeight: count > 0 ? 380 : 0
    visible: count > 0

    HomeHeroSliderState {
        id: sliderState
        // Not tied to visibility: the slider keeps advancing while its page is covered by another.
        count: slider.count
        attached: pages.count > 0

        onAdvanceRequested: next => {
            advance.to = next * pages.width
            advance.restart()
        }
        onFirstPageRequested: pages.positionViewAtBeginning()
    }

    ListView {
        id: pages
        objectName: "heroPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        flickDeceleration: 4000
        clip: true
        model: slider.items
        // The page nearest to the scroll position, once half of the way to the next is passed.
        onContentXChanged: if (width > 0) sliderState.setIndex(Math.round((contentX - originX) / width))
        onMovementStarted: sliderState.scrollStarted()
        onMovementEnded: sliderState.scrollEnded()
        // One stop of the Tab walk; the arrow keys go from slide to slide.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        highlightMoveDuration: 250
        Accessible.role: Accessible.List
        Accessible.name: qsTr("À la une")

        // Ids of this file inside the delegate: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        delegate: Item {
            id: slide

            required property int index
            required property var article
            required property string title
            required property string excerpt
            required property string imageUrl
            required property string dateText
            required property string heroLabel

            width: pages.width
            height: pages.height
            Accessible.role: Accessible.Button
            Accessible.name: slide.title
            Accessible.onPressAction: slider.articleOpened(slide.article)
            Keys.onReturnPressed: slider.articleOpened(slide.article)
            Keys.onEnterPressed: slider.articleOpened(slide.article)
            Keys.onSpacePressed: slider.articleOpened(slide.article)

            Rectangle {
                anchors.fill: parent
                color: "#442127"
            }
            SiteImage {
                objectName: "heroImage"
                anchors.fill: parent
                source: slide.imageUrl
                cover: true
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: "#22000000"
                    }
                    GradientStop {
                        position: 0.45
                        color: "#66071123"
                    }
                    GradientStop {
                        position: 1
                        color: "#F2071523"
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                color: "#FFFFFF"
                opacity: tap.pressed ? 0.08 : 0
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: slider.articleOpened(slide.article)
            }
            FocusMark {
                // The view clips: the ring lies inside the slide.
                gap: -2
                cornerRadius: 0
                // White over the slide's dark foot and picture.
                border.color: "#FFFFFF"
                border.width: 3
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.bottomMargin: 28
                spacing: 0

                Rectangle {
                    width: label.implicitWidth + 20
                    height: label.implicitHeight + 8
                    radius: height / 2
                    // The brand orange's deep shade: the light pill text reads on it at 5.9:1.
                    color: "#AD3A0E"

                    Text {
                        id: label
                        objectName: "heroLabel"
                        anchors.centerIn: parent
                        text: slide.heroLabel
                        textFormat: Text.PlainText
                        color: "#F7F9FC"
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 0.7
                    }
                }
                Item {
                    width: 1
                    height: 12
                }
                Text {
                    objectName: "heroTitle"
                    width: parent.width
                    text: slide.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 3
                    color: "#FFFFFF"
                    font.pixelSize: 26
                    font.weight: Font.Black
                    font.letterSpacing: -0.4
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.12
                }
                Item {
                    width: 1
                    height: 8
                    visible: slide.excerpt !== ""
                }
                Text {
                    objectName: "heroExcerpt"
                    visible: slide.excerpt !== ""
                    width: parent.width
                    text: slide.excerpt
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: Qt.rgba(1, 1, 1, 0.88)
                    font.pixelSize: 14
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.35
                }
                Item {
                    width: 1
                    height: 10
                }
                Text {
                    objectName: "heroDate"
                    text: slide.dateText
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // qmllint enable unqualified

    // The auto-advance: 480 ms, ease-out cubic; a scroll like any other for the state.
    NumberAnimation {
        id: advance
        target: pages
        property: "contentX"
        duration: 480
        easing.type: Easing.OutCubic
        onStarted: sliderState.scrollStarted()
        onStopped: sliderState.scrollEnded()
    }

    Row {
        objectName: "heroDots"
        visible: slider.count >= 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 0

        // qmllint disable unqualified
        Repeater {
            model: slider.count

            Item {
                id: dotCell

                required property int index
                readonly property bool current: index === sliderState.index

                width: dot.width + 6
                height: 7

                Rectangle {
                    id: dot
                    x: 3
                    width: dotCell.current ? 22 : 7
                    height: 7
                    radius: 8
                    color: dotCell.current ? "#FC5F20" : Qt.rgba(1, 1, 1, 0.45)

                    Behavior on width {
                        NumberAnimation {
                            duration: 220
                            easing.type: Easing.OutQuad
                        }
                    }
                    Behavior on color {
                        ColorAnimation {
                            duration: 220
                            easing.type: Easing.OutQuad
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
