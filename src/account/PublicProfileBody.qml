import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Account

// The header, tabs and tab contents of a loaded public profile, bound to the page's state. Every load
// brings the page back to the Posts tab, scrolled to the top, as a page shown afresh.
Item {
    id: body

    required property PublicProfileScreenState profileState
    property int tab: 0
    readonly property color brand: "#FC5F20"

    Connections {
        target: body.profileState
        function onLoadChanged() {
            if (body.profileState.status !== LoadState.Loading)
                return;
            body.tab = 0;
            list.contentY = 0;
        }
    }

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
                    bannerUrl: body.profileState.bannerUrl
                    avatarUrl: body.profileState.avatarUrl
                    initials: body.profileState.initials

                    ColumnLayout {
                        width: parent.width
                        spacing: 4
                        // The name, the handle and the self-description read as one entry.
                        Item {
                            objectName: "profileIdentity"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 0
                            Accessible.role: Accessible.StaticText
                            Accessible.name: body.profileState.displayName
                                             + (body.profileState.handle !== "" ? ", " + body.profileState.handle : "")
                                             + (body.profileState.about !== "" ? ", " + body.profileState.about : "")
                        }
                        Text {
                            objectName: "profileName"
                            Accessible.ignored: true
                            Layout.fillWidth: true
                            text: body.profileState.displayName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: ZentroviaTheme.titleLarge.size
                            font.weight: Font.ExtraBold
                        }
                        Text {
                            objectName: "profileHandle"
                            Accessible.ignored: true
                            Layout.fillWidth: true
                            visible: body.profileState.handle !== ""
                            text: body.profileState.handle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            // The brand orange itself reads at 3:1 on the light card.
                            color: ZentroviaTheme.primary
                            font.pixelSize: ZentroviaTheme.labelLarge.size
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "profileAbout"
                            Accessible.ignored: true
                            Layout.fillWidth: true
                            visible: body.profileState.about !== ""
                            text: body.profileState.about
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: ZentroviaTheme.onSurface
                            font.pixelSize: ZentroviaTheme.bodyMedium.size
                        }
                        Text {
                            objectName: "profileLink"
                            visible: body.profileState.profileLinkText !== ""
                            text: body.profileState.profileLinkText
                            textFormat: Text.PlainText
                            color: ZentroviaTheme.primary
                            font.pixelSize: 12
                            font.underline: true
                            activeFocusOnTab: visible
                            Accessible.role: Accessible.Link
                            Accessible.name: text
                            Accessible.onPressAction: body.profileState.openProfileLink()
                            Keys.onReturnPressed: body.profileState.openProfileLink()
                            Keys.onEnterPressed: body.profileState.openProfileLink()
                            Keys.onSpacePressed: body.profileState.openProfileLink()
                            FocusMark {
                                cornerRadius: 2
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: body.profileState.openProfileLink()
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ProfileStatChip {
                    objectName: "followersChip"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    radius: 12
                    tint: Qt.rgba(body.brand.r, body.brand.g, body.brand.b, 0.08)
                    verticalPadding: 10
                    valuePixelSize: 16
                    valueWeight: Font.ExtraBold
                    labelPixelSize: 11
                    labelWeight: Font.Normal
                    value: body.profileState.followers
                    label: qsTr("Abonnés")
                }
                ProfileStatChip {
                    objectName: "followingChip"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    radius: 12
                    tint: Qt.rgba(body.brand.r, body.brand.g, body.brand.b, 0.08)
                    verticalPadding: 10
                    valuePixelSize: 16
                    valueWeight: Font.ExtraBold
                    labelPixelSize: 11
                    labelWeight: Font.Normal
                    value: body.profileState.following
                    label: qsTr("Abonnements")
                }
                ProfileStatChip {
                    objectName: "friendsChip"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    radius: 12
                    tint: Qt.rgba(body.brand.r, body.brand.g, body.brand.b, 0.08)
                    verticalPadding: 10
                    valuePixelSize: 16
                    valueWeight: Font.ExtraBold
                    labelPixelSize: 11
                    labelWeight: Font.Normal
                    value: body.profileState.friends
                    label: qsTr("Amis")
                }
            }

            ProfileActionButton {
                objectName: "editButton"
                Layout.fillWidth: true
                visible: body.profileState.isSelf
                kind: "outlined"
                iconName: "edit"
                label: qsTr("Modifier")
                onClicked: body.profileState.editProfile()
            }
            RowLayout {
                Layout.fillWidth: true
                visible: !body.profileState.isSelf
                spacing: 8
                ProfileActionButton {
                    objectName: "followButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    kind: "tonal"
                    enabled: !body.profileState.relationBusy
                    iconName: body.profileState.followIcon
                    label: body.profileState.followLabel // own text
                    onClicked: body.profileState.toggleFollow()
                }
                ProfileActionButton {
                    objectName: "friendButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: !body.profileState.relationBusy
                    iconName: body.profileState.friendIcon
                    label: body.profileState.friendLabel // own text
                    onClicked: body.profileState.pressFriend()
                }
            }
            ProfileActionButton {
                objectName: "messageButton"
                Layout.fillWidth: true
                visible: !body.profileState.isSelf
                kind: "outlined"
                iconName: "mail_outline"
                label: qsTr("Message privé")
                onClicked: body.profileState.openMessages()
            }

            Flow {
                objectName: "socialChips"
                Layout.fillWidth: true
                visible: body.profileState.socialChips.length > 0
                spacing: 8
                Repeater {
                    model: body.profileState.socialChips
                    ProfileHandleChip {
                        required property string modelData
                        iconName: "link"
                        label: modelData
                    }
                }
            }
            Flow {
                objectName: "gamingChips"
                Layout.fillWidth: true
                visible: body.profileState.gamingChips.length > 0
                spacing: 8
                Repeater {
                    model: body.profileState.gamingChips
                    ProfileHandleChip {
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
                visible: body.profileState.isSelf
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
                            color: ZentroviaTheme.onSurfaceVariant
                        }
                        MultiLineField {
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
                            placeholderTextColor: ZentroviaTheme.placeholderText
                            text: body.profileState.draft
                            onTextChanged: body.profileState.draft = text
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
                        visible: body.profileState.pickedImageUrl !== ""
                        source: body.profileState.pickedImageUrl
                        radius: 10
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        ProfileActionButton {
                            objectName: "galleryButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            kind: "outlined"
                            iconName: "photo_library"
                            label: qsTr("Galerie")
                            onClicked: body.profileState.pickImage()
                        }
                        ProfileActionButton {
                            objectName: "publishButton"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            enabled: !body.profileState.publishing && !body.profileState.uploading
                            busy: body.profileState.publishing
                            iconName: "send"
                            label: qsTr("Publier")
                            onClicked: body.profileState.publish()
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
                implicitHeight: body.profileState.posts.count === 0 ? 120 : postsColumn.implicitHeight
                Text {
                    objectName: "noPosts"
                    visible: body.profileState.posts.count === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 80
                    text: qsTr("Aucune publication.")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: ZentroviaTheme.bodyMedium.size
                }
                Column {
                    id: postsColumn
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: body.profileState.posts
                        ProfilePostCard {
                            // qmllint disable unqualified
                            width: postsColumn.width
                            // qmllint enable unqualified
                            onVideoClicked: video => body.profileState.openVideo(video)
                        }
                    }
                }
            }
            ProfileGameGrid {
                objectName: "collectionTab"
                Layout.fillWidth: true
                visible: body.tab === 1
                games: body.profileState.collectionGames
            }
            ProfileGameGrid {
                objectName: "hypeTab"
                Layout.fillWidth: true
                visible: body.tab === 2
                games: body.profileState.hypeGames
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
            // The bar shares its width equally among tabs of no width of their own; a width bound
            // to the bar's would loop through the bar's implicit width, which sums its tabs'.
            spacing: 0
            // The selected tab's label and line in the theme's primary (the window's accent reads
            // at 2.4:1 on the dark page).
            Material.accent: ZentroviaTheme.primary
            background: Rectangle {
                color: ZentroviaTheme.pageBackground
            }
            // Written as the words are, not in the style's capitals.
            TabButton {
                text: qsTr("Posts")
                font.capitalization: Font.MixedCase
            }
            TabButton {
                text: qsTr("Collection")
                font.capitalization: Font.MixedCase
            }
            TabButton {
                // The games the member awaits.
                text: qsTr("Attendus")
                font.capitalization: Font.MixedCase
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
        onRefreshRequested: body.profileState.retry()
    }
}
