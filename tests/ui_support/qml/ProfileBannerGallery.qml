import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Account

// Gallery: the profile banner header with its pictures, without a banner (the fallback), with a
// banner and an avatar that fail to load, and with initials that are cut to two characters.
Item {
    id: gallery
    property string origin
    property string variant

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.pageBackground
    }

    component Card: Rectangle {
        default property alias header: holder.data
        Layout.fillWidth: true
        implicitHeight: holder.childrenRect.height
        radius: 18
        color: ZentroviaTheme.surface
        border.width: 1
        border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                              ZentroviaTheme.outlineVariant.b, 0.4)
        Item {
            id: holder
            width: parent.width
        }
    }

    component NameBlock: Column {
        property string name
        property string handle
        spacing: 4
        Text {
            text: parent.name
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurface
            font.pixelSize: ZentroviaTheme.titleLarge.size
            font.weight: Font.ExtraBold
        }
        Text {
            text: parent.handle
            textFormat: Text.PlainText
            color: ZentroviaTheme.onSurfaceVariant
            font.pixelSize: ZentroviaTheme.bodyMedium.size
        }
    }

    GridLayout {
        visible: gallery.origin !== ""
        anchors.fill: parent
        anchors.margins: 24
        columns: 2
        columnSpacing: 24
        rowSpacing: 24

        Card {
            MemberProfileBannerHeader {
                width: parent.width
                bannerUrl: gallery.origin === "" ? "" : gallery.origin + "/wp-content/uploads/banners/camille.jpg"
                avatarUrl: gallery.origin === "" ? "" : gallery.origin + "/wp-content/uploads/avatars/camille.jpg"
                initials: "CL"
                NameBlock { name: "Camille Laurent"; handle: "@camille" }
            }
        }
        Card {
            MemberProfileBannerHeader {
                width: parent.width
                bannerUrl: "   "
                avatarUrl: ""
                initials: "ZO"
                NameBlock { name: "Zoé"; handle: "Sans bannière ni avatar" }
            }
        }
        Card {
            MemberProfileBannerHeader {
                width: parent.width
                bannerUrl: gallery.origin === "" ? "" : gallery.origin + "/introuvable/banniere.jpg"
                avatarUrl: gallery.origin === "" ? "" : gallery.origin + "/introuvable/avatar.jpg"
                initials: "LM"
                NameBlock { name: "Lucas Martin"; handle: "Images introuvables" }
            }
        }
        Card {
            MemberProfileBannerHeader {
                width: parent.width
                bannerUrl: ""
                avatarUrl: ""
                initials: "🎮PX"
                NameBlock { name: "🎮 Pixel Xtra"; handle: "Initiales coupées à deux caractères" }
            }
        }
        Item {
            Layout.columnSpan: 2
            Layout.fillHeight: true
        }
    }
}
