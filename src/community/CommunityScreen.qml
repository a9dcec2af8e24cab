import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Community

// The community page: the app bar with the brand logo and the notifications bell, the post
// composer, then the feed in one of its four states (waiting, failed, empty, the posts). Only the list
// of posts sits in the pull-to-refresh.
AppPage {
    id: screen

    readonly property alias feedState: feed
    /// The feed column's width at most, centred in wide windows.
    readonly property int columnWidth: 720

    objectName: "CommunityScreen"
    title: qsTr("Communauté")

    actions: CommunityNotificationsButton {
        flow: feed.notifications
    }

    CommunityFeedState {
        id: feed
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CommunityComposer {
            id: composer
            Layout.fillWidth: true
            Layout.maximumWidth: screen.columnWidth
            Layout.alignment: Qt.AlignHCenter
            composerState: feed.composer
            sheetArea: screen.contentItem
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ZentroviaTheme.divider
        }

        Item {
            id: feedArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                Material.accent: ZentroviaTheme.progressIndicator
                objectName: "feedSpinner"
                anchors.centerIn: parent
                running: visible
                visible: feed.status === LoadState.Loading
            }

            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, screen.columnWidth)
                visible: feed.status === LoadState.Failed || feed.status === LoadState.Empty
                spacing: 16

                Text {
                    objectName: "feedMessage"
                    width: parent.width
                    text: feed.status === LoadState.Failed ? feed.errorText : qsTr("Aucune publication pour le moment.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: ZentroviaTheme.bodyMedium.size
                }
                SignInAction {
                    width: parent.width
                    centred: true
                    failure: feed.failure
                }
            }

            // Built afresh for every load: a refresh shows the spinner in its place.
            // qmllint disable unqualified
            Loader {
                id: listLoader
                anchors.fill: parent
                active: feed.status === LoadState.Ready
                sourceComponent: Item {
                    readonly property alias list: list

                    ListView {
                        id: list
                        objectName: "feedList"
                        anchors.fill: parent
                        model: feed.posts
                        spacing: 8
                        clip: true
                        boundsBehavior: Flickable.DragOverBounds
                        topMargin: 12
                        bottomMargin: 12
                        // Cards are made as they come near the view.
                        reuseItems: false
                        ScrollBar.vertical: ScrollBar {}

                        delegate: Item {
                            id: row
                            required property var post
                            width: ListView.view.width
                            height: card.height

                            CommunityPostCard {
                                id: card
                                objectName: "postCard"
                                x: Math.round((row.width - width) / 2)
                                width: Math.min(row.width - 24, screen.columnWidth)
                                height: implicitHeight
                                post: row.post
                                onOpenAuthor: feed.openAuthor(post.authorId, post.authorUsername)
                                onOpenYoutube: videoId => feed.openYoutube(videoId)
                            }
                        }
                    }

                    PullToRefresh {
                        anchors.fill: parent
                        flickable: list
                        strokeWidth: 2.5
                        refreshing: false
                        onRefreshRequested: feed.startRefresh()
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    CommunityNotificationsSheet {
        flow: feed.notifications
    }
}
