import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// A member's public profile page, opened through AppPages::publicProfile with the member's id and
// optional login (neither: the signed-in member). Banner, name, counts, the follow and friend
// actions, handles, the member's own post box, and the Posts, Collection and Hype tabs under a tab
// bar that stays pinned below the app bar while the header scrolls away.
Page {
    id: screen
    objectName: "PublicProfileScreen"

    property int userId: 0
    property string username
    readonly property alias profileState: profileState
    readonly property color brand: "#FC5F20"
    readonly property color muted: ZentroviaTheme.onSurfaceVariant

    PublicProfileScreenState {
        id: profileState
        userId: screen.userId
        username: screen.username
    }

    background: Rectangle {
        color: ZentroviaTheme.pageBackground
    }

    // Ids of this file inside its inline components: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    component BarButton: ToolButton {
        id: barButton

        property string iconName
        property string tip

        implicitWidth: 44
        implicitHeight: 44
        contentItem: AppIcon {
            name: barButton.iconName
            size: 24
            color: ZentroviaTheme.appBarForeground
        }
        Accessible.name: tip
        PlainToolTip {
            visible: barButton.hovered
            text: barButton.tip
        }
    }

    // A button of the page: filled (brand), tonal or outlined, with an icon before its label; a
    // small spinner stands in for the icon while `busy`.
    component ActionButton: Button {
        id: action

        property string iconName
        property string label
        property string kind: "filled"
        property bool busy: false
        readonly property color foreground: kind === "filled" ? ZentroviaTheme.onPrimary
                                          : kind === "tonal" ? ZentroviaTheme.onSecondaryContainer
                                          : ZentroviaTheme.primary

        flat: true
        opacity: enabled ? 1 : 0.5
        Accessible.name: label
        background: Rectangle {
            implicitHeight: 44
            radius: ZentroviaTheme.buttonRadius
            color: action.kind === "filled" ? ZentroviaTheme.primary
                 : action.kind === "tonal" ? ZentroviaTheme.secondaryContainer
                 : (action.hovered ? Qt.rgba(ZentroviaTheme.primary.r, ZentroviaTheme.primary.g,
                                             ZentroviaTheme.primary.b, 0.06) : "transparent")
            border.width: action.kind === "outlined" ? 1 : 0
            border.color: ZentroviaTheme.outline
        }
        contentItem: Item {
            implicitHeight: 24
            implicitWidth: childrenRect.width
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !action.busy && action.iconName !== ""
                    name: action.iconName
                    size: 18
                    color: action.foreground
                }
                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: action.busy
                    running: visible
                    implicitWidth: 14
                    implicitHeight: 14
                    padding: 0
                    Material.accent: action.foreground
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.label
                    textFormat: Text.PlainText
                    color: action.foreground
                    font.pixelSize: ZentroviaTheme.labelLarge.size
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // One count: the value above its label, on a light brand tint.
    component StatChip: Rectangle {
        id: chip

        property int value
        property string label

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: chipColumn.implicitHeight + 20
        radius: 12
        color: Qt.rgba(screen.brand.r, screen.brand.g, screen.brand.b, 0.08)
        Column {
            id: chipColumn
            anchors.centerIn: parent
            spacing: 2
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: chip.value
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: 16
                font.weight: Font.ExtraBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: chip.label
                textFormat: Text.PlainText
                color: screen.muted
                font.pixelSize: 11
            }
        }
    }

    // A compact chip of a handle (no action).
    component HandleChip: Rectangle {
        id: handleChip

        property string iconName
        property string label

        implicitWidth: handleRow.implicitWidth + 20
        implicitHeight: 30
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: ZentroviaTheme.outlineVariant
        Row {
            id: handleRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: handleChip.iconName
                size: 16
                color: ZentroviaTheme.onSurface
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: handleChip.label
                textFormat: Text.PlainText
                color: ZentroviaTheme.onSurface
                font.pixelSize: ZentroviaTheme.labelLarge.size
            }
        }
    }

    // The games of a tab: two columns of covers with their names, 0.74 wide for 1 high.
    component GameGrid: Item {
        id: grid

        property var games: []

        implicitHeight: games.length === 0 ? emptyGames.implicitHeight + 160 : cells.implicitHeight + 16
        Text {
            id: emptyGames
            objectName: "noGames"
            visible: grid.games.length === 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: 80
            text: qsTr("Aucun jeu pour le moment.")
            textFormat: Text.PlainText
            color: screen.muted
            font.pixelSize: ZentroviaTheme.bodyMedium.size
        }
        Grid {
            id: cells
            y: 8
            width: parent.width
            columns: 2
            spacing: 8
            readonly property real cellWidth: (width - spacing) / 2
            Repeater {
                model: grid.games
                delegate: Rectangle {
                    objectName: "gameCell"
                    required property var modelData
                    width: cells.cellWidth
                    height: width / 0.74
                    radius: 12
                    color: ZentroviaTheme.cardColor
                    border.width: 1
                    border.color: ZentroviaTheme.cardBorder
                    SiteImage {
                        id: cover
                        visible: modelData.imageUrl !== ""
                        width: parent.width
                        height: parent.height - gameName.height - 16
                        source: modelData.imageUrl
                        topRadius: 12
                        bottomRadius: 0
                    }
                    Rectangle {
                        visible: modelData.imageUrl === ""
                        width: parent.width
                        height: cover.height
                        radius: 12
                        color: ZentroviaTheme.surfaceContainerHighest
                        AppIcon {
                            anchors.centerIn: parent
                            name: "sports_esports"
                            size: 32
                            color: screen.muted
                        }
                    }
                    Text {
                        id: gameName
                        objectName: "gameName"
                        x: 8
                        y: cover.height + 8
                        width: parent.width - 16
                        text: modelData.name
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        height: 2 * fontMetrics.height
                        verticalAlignment: Text.AlignTop
                        color: ZentroviaTheme.onSurface
                        font.weight: Font.DemiBold
                        font.pixelSize: ZentroviaTheme.bodyMedium.size
                        FontMetrics {
                            id: fontMetrics
                            font: gameName.font
                        }
                    }
                }
            }
        }
    }

    // One post of the Posts tab: its HTML (links inert), its picture, its video preview, its likes.
    component PostCard: Rectangle {
        id: card

        property var post

        implicitHeight: postColumn.implicitHeight + 28
        radius: 14
        color: ZentroviaTheme.cardColor
        border.width: 1
        border.color: ZentroviaTheme.cardBorder
        ColumnLayout {
            id: postColumn
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 10
            HtmlRichTextView {
                objectName: "postHtml"
                Layout.fillWidth: true
                visible: card.post.html !== ""
                html: card.post.html
                linkHandler: null
            }
            SiteImage {
                objectName: "postImage"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                visible: card.post.imageUrl !== ""
                source: card.post.imageUrl
                radius: 8
            }
            Item {
                objectName: "postVideo"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                visible: card.post.videoId !== ""
                SiteImage {
                    anchors.fill: parent
                    source: card.post.videoThumbnail
                    radius: 10
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 58
                    height: 58
                    radius: 29
                    color: Qt.rgba(0, 0, 0, 0.35)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "play_arrow"
                        size: 34
                        color: "white"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: profileState.openVideo(card.post.videoId)
                }
            }
            Text {
                objectName: "postLikes"
                text: card.post.likesLine
                textFormat: Text.PlainText
                color: screen.muted
                font.pixelSize: ZentroviaTheme.labelMedium.size
                font.weight: ZentroviaTheme.labelMedium.weight
            }
        }
    }

    // The header, tabs and tab contents of a loaded profile; built afresh on every load.
    component ProfileBody: Item {
        id: body

        property int tab: 0

        Flickable {
            id: list
            objectName: "profileList"
            anchors.fill: parent
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: (list.width - width) / 2
                y: 16
                width: Math.min(list.width - 32, 760)
                spacing: 12

                // The banner card.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: banner.implicitHeight
                    radius: 18
                    color: ZentroviaTheme.surface
                    border.width: 1
                    border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                          ZentroviaTheme.outlineVariant.b, 0.4)

                    MemberProfileBannerHeader {
                        id: banner
                        width: parent.width
                        bannerUrl: profileState.bannerUrl
                        avatarUrl: profileState.avatarUrl
                        initials: profileState.initials

                        ColumnLayout {
                            width: parent.width
                            spacing: 4
                            Text {
                                objectName: "profileName"
                                Layout.fillWidth: true
                                text: profileState.displayName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: ZentroviaTheme.onSurface
                                font.pixelSize: ZentroviaTheme.titleLarge.size
                                font.weight: Font.ExtraBold
                            }
                            Text {
                                objectName: "profileHandle"
                                Layout.fillWidth: true
                                visible: profileState.handle !== ""
                                text: profileState.handle
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: screen.brand
                                font.pixelSize: ZentroviaTheme.labelLarge.size
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "profileAbout"
                                Layout.fillWidth: true
                                visible: profileState.about !== ""
                                text: profileState.about
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: ZentroviaTheme.onSurface
                                font.pixelSize: ZentroviaTheme.bodyMedium.size
                            }
                            Text {
                                objectName: "profileLink"
                                visible: profileState.profileLinkText !== ""
                                text: profileState.profileLinkText
                                textFormat: Text.PlainText
                                color: ZentroviaTheme.primary
                                font.pixelSize: 12
                                font.underline: true
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: profileState.openProfileLink()
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    StatChip {
                        objectName: "followersChip"
                        value: profileState.followers
                        label: qsTr("Abonnés")
                    }
                    StatChip {
                        objectName: "followingChip"
                        value: profileState.following
                        label: qsTr("Abonnements")
                    }
                    StatChip {
                        objectName: "friendsChip"
                        value: profileState.friends
                        label: qsTr("Amis")
                    }
                }

                ActionButton {
                    objectName: "editButton"
                    Layout.fillWidth: true
                    visible: profileState.isSelf
                    kind: "outlined"
                    iconName: "edit"
                    label: qsTr("Modifier")
                    onClicked: profileState.editProfile()
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: !profileState.isSelf
                    spacing: 8
                    ActionButton {
                        objectName: "followButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        kind: "tonal"
                        enabled: !profileState.relationBusy
                        iconName: profileState.followIcon
                        label: profileState.followLabel // own text
                        onClicked: profileState.toggleFollow()
                    }
                    ActionButton {
                        objectName: "friendButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        enabled: !profileState.relationBusy
                        iconName: profileState.friendIcon
                        label: profileState.friendLabel // own text
                        onClicked: profileState.pressFriend()
                    }
                }
                ActionButton {
                    objectName: "messageButton"
                    Layout.fillWidth: true
                    visible: !profileState.isSelf
                    kind: "outlined"
                    iconName: "mail_outline"
                    label: qsTr("Message privé")
                    onClicked: profileState.openMessages()
                }

                Flow {
                    objectName: "socialChips"
                    Layout.fillWidth: true
                    visible: profileState.socialChips.length > 0
                    spacing: 8
                    Repeater {
                        model: profileState.socialChips
                        HandleChip {
                            required property string modelData
                            iconName: "link"
                            label: modelData
                        }
                    }
                }
                Flow {
                    objectName: "gamingChips"
                    Layout.fillWidth: true
                    visible: profileState.gamingChips.length > 0
                    spacing: 8
                    Repeater {
                        model: profileState.gamingChips
                        HandleChip {
                            required property string modelData
                            iconName: "sports_esports"
                            label: modelData
                        }
                    }
                }

                // The member's own post box.
                Rectangle {
                    objectName: "postBox"
                    Layout.fillWidth: true
                    visible: profileState.isSelf
                    implicitHeight: boxColumn.implicitHeight + 24
                    radius: 16
                    color: ZentroviaTheme.surfaceContainerLow
                    ColumnLayout {
                        id: boxColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppIcon {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 10
                                name: "edit_note"
                                size: 24
                                color: screen.muted
                            }
                            TextArea {
                                id: draftField
                                objectName: "postDraft"
                                Layout.fillWidth: true
                                readonly property real lineHeight: fontMetrics2.height
                                Layout.preferredHeight: Math.min(Math.max(implicitHeight, 2 * lineHeight + topPadding
                                                                          + bottomPadding),
                                                                 4 * lineHeight + topPadding + bottomPadding)
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                placeholderText: qsTr("Publier sur mon profil… (lien YouTube accepté)")
                                text: profileState.draft
                                onTextChanged: profileState.draft = text
                                FontMetrics {
                                    id: fontMetrics2
                                    font: draftField.font
                                }
                            }
                        }
                        SiteImage {
                            objectName: "pickedImage"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 120
                            visible: profileState.pickedImageUrl !== ""
                            source: profileState.pickedImageUrl
                            radius: 10
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            ActionButton {
                                objectName: "galleryButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                kind: "outlined"
                                iconName: "photo_library"
                                label: qsTr("Galerie")
                                onClicked: profileState.pickImage()
                            }
                            ActionButton {
                                objectName: "publishButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                enabled: !profileState.publishing && !profileState.uploading
                                busy: profileState.publishing
                                iconName: "send"
                                label: qsTr("Publier")
                                onClicked: profileState.publish()
                            }
                        }
                    }
                }

                // Holds the tab bar's place; the bar itself is drawn pinned above the list.
                Item {
                    id: tabSlot
                    objectName: "tabSlot"
                    Layout.fillWidth: true
                    implicitHeight: tabs.implicitHeight
                }

                Item {
                    objectName: "postsTab"
                    Layout.fillWidth: true
                    visible: body.tab === 0
                    implicitHeight: profileState.posts.length === 0 ? 120 : postsColumn.implicitHeight
                    Text {
                        objectName: "noPosts"
                        visible: profileState.posts.length === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 80
                        text: qsTr("Aucune publication.")
                        textFormat: Text.PlainText
                        color: screen.muted
                        font.pixelSize: ZentroviaTheme.bodyMedium.size
                    }
                    Column {
                        id: postsColumn
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: profileState.posts
                            PostCard {
                                required property var modelData
                                width: postsColumn.width
                                post: modelData
                            }
                        }
                    }
                }
                GameGrid {
                    objectName: "collectionTab"
                    Layout.fillWidth: true
                    visible: body.tab === 1
                    games: profileState.collectionGames
                }
                GameGrid {
                    objectName: "hypeTab"
                    Layout.fillWidth: true
                    visible: body.tab === 2
                    games: profileState.hypeGames
                }
            }
        }

        // Pinned under the app bar once the header has scrolled past it; opaque, so the content
        // scrolls under it.
        Rectangle {
            x: column.x
            y: Math.max(0, tabSlot.y + column.y - list.contentY)
            width: column.width
            height: tabs.implicitHeight
            color: ZentroviaTheme.pageBackground
            TabBar {
                id: tabs
                objectName: "profileTabs"
                anchors.fill: parent
                currentIndex: body.tab
                onCurrentIndexChanged: body.tab = currentIndex
                background: Rectangle {
                    color: ZentroviaTheme.pageBackground
                }
                TabButton {
                    text: qsTr("Posts")
                    width: tabs.width / 3
                }
                TabButton {
                    text: qsTr("Collection")
                    width: tabs.width / 3
                }
                TabButton {
                    text: qsTr("Hype")
                    width: tabs.width / 3
                }
            }
        }

        PullToRefresh {
            anchors.fill: list
            flickable: list
            enabled: body.tab === 0
            visible: body.tab === 0
            strokeWidth: 2.5
            refreshing: false
            onRefreshRequested: profileState.retry()
        }
    }
    // qmllint enable unqualified

    header: ToolBar {
        height: ZentroviaTheme.appBarHeight
        background: Rectangle {
            color: ZentroviaTheme.appBarBackground
        }

        BarButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            tip: qsTr("Retour")
            onClicked: AppNavigator.pop()
        }
        AppLogoTitle {
            anchors.centerIn: parent
            height: 28
        }
        BarButton {
            objectName: "homeButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "home_outlined"
            tip: qsTr("Accueil Messenger")
            onClicked: AppNavigator.popToRoot()
        }
    }

    BusyIndicator {
        objectName: "profileSpinner"
        anchors.centerIn: parent
        running: profileState.status === PublicProfileScreenState.Waiting
        visible: running
        Material.accent: ZentroviaTheme.progressIndicator
    }

    ColumnLayout {
        objectName: "failedView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: profileState.status === PublicProfileScreenState.Failed
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock_person_outlined"
            size: 48
            color: screen.muted
        }
        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: profileState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.bodyMedium.size
        }
        ActionButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            leftPadding: 20
            rightPadding: 20
            label: qsTr("Réessayer")
            onClicked: profileState.retry()
        }
    }

    // Every load that shows builds the body afresh: Posts tab, scrolled to the top.
    // qmllint disable unqualified
    Repeater {
        model: profileState.status === PublicProfileScreenState.Ready ? [profileState.generation] : []
        ProfileBody {
            objectName: "profileBody"
            width: screen.availableWidth
            height: screen.availableHeight
        }
    }
    // qmllint enable unqualified
}
