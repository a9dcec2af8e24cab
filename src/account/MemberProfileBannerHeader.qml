import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// The top block of the profile pages: the banner (rounded top corners) with the member's round
// avatar hanging over its lower left edge, then the page's own content (name, handle, buttons) below.
// Pictures load through the application's site image access, which adds the site's headers for the
// site's host only. Give it a width; its height follows the content.
Item {
    id: header

    property string bannerUrl
    property string avatarUrl
    property real avatarRadius: 34
    property string initials
    property real bannerHeight: 118
    /// The avatar's offset from the banner's bottom edge; negative values hang it below.
    property real avatarBottom: -26
    property real avatarLeft: 14
    /// The page's content under the banner.
    default property alias content: contentArea.data

    readonly property string bannerAddress: SiteText.mediaUrl(bannerUrl).trim()

    implicitHeight: bannerHeight + 38 + contentArea.childrenRect.height + 12

    Item {
        id: banner
        objectName: "profileBanner"
        width: parent.width
        height: header.bannerHeight

        SiteImage {
            id: bannerPicture
            objectName: "bannerPicture"
            anchors.fill: parent
            visible: header.bannerAddress !== ""
            source: header.bannerAddress
            topRadius: 18
            bottomRadius: 0
        }

        // No banner, or one that failed to load.
        Rectangle {
            objectName: "bannerFallback"
            anchors.fill: parent
            visible: header.bannerAddress === "" || bannerPicture.failed
            radius: 18
            color: ZentroviaTheme.surfaceContainerHighest

            // Square bottom corners.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
            AppIcon {
                anchors.centerIn: parent
                name: "image_outlined"
                size: 40
                color: ZentroviaTheme.outline
            }
        }
    }

    // Above the banner and the content, not clipped by either.
    Rectangle {
        id: avatar
        objectName: "profileAvatar"
        z: 1
        x: header.avatarLeft
        y: header.bannerHeight - header.avatarBottom - height
        width: 2 * header.avatarRadius
        height: width
        radius: width / 2
        color: ZentroviaTheme.primaryContainer

        SiteImage {
            id: avatarPicture
            objectName: "avatarPicture"
            anchors.fill: parent
            visible: header.avatarUrl !== ""
            source: header.avatarUrl
            radius: width / 2
        }

        // The initials stand in for a missing picture, or one that failed to load.
        Rectangle {
            objectName: "initialsAvatar"
            anchors.fill: parent
            visible: header.avatarUrl === "" || avatarPicture.failed
            radius: width / 2
            color: ZentroviaTheme.primary

            Text {
                objectName: "initialsText"
                anchors.centerIn: parent
                text: SiteText.shortInitials(header.initials)
                textFormat: Text.PlainText
                color: ZentroviaTheme.onPrimary
                font.pixelSize: Math.round(header.avatarRadius * 0.65)
                font.weight: Font.Bold
            }
        }
    }

    Item {
        id: contentArea
        x: 14
        y: header.bannerHeight + 38
        width: parent.width - 28
        height: childrenRect.height
    }
}
