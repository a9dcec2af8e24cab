import QtQuick
import Zentrovia.Theme
import Zentrovia.Messenger
import Zentrovia.Shell

// Gallery: a busy text channel (media, reactions, pins), the pointer over one message. The variant
// "pinned" opens the pinned messages, "actions" the actions of a message.
Item {
    id: gallery
    property string origin
    property string variant
    property point hoverAt: Qt.point(width * 0.6, height - 330)

    function row(id, user, name, content, time, extra) {
        return Object.assign({
        id: id, user_id: user, display_name: name, username: name.toLowerCase(), status: "online",
        avatar_url: user === 1 ? "{origin}/wp-content/uploads/avatars/camille-96.jpg" : "",
        content: content, created_at: time, pinned: false, reactions: []
        }, extra || {})
    }

    readonly property var messages: [
        row(101, 2, "Lucas", "Qui est chaud pour le raid de jeudi ? On part à 21 h pile.", "2026-12-15 19:02:11",
            { reactions: [{ emoji: "🔥", count: 3, me: true }, { emoji: "👍", count: 1, me: false }] }),
        row(102, 1, "Camille", "Moi ! Je ramène la carte, regardez le trajet :", "2026-12-15 19:04:40",
            { image_url: "{origin}/wp-content/uploads/2026/12/carte-raid-1200x675.jpg", pinned: true }),
        row(103, 3, "", "", "2026-12-15 19:05:02", { gif_url: "{origin}/wp-content/uploads/zvr-demo/bravo.gif" }),
        row(104, 2, "Lucas", "Le guide du boss final (https://www.zentrovia.fr/guides/boss-final), à lire avant jeudi.",
            "2026-12-15T19:08:55+00:00", { reactions: [{ emoji: "❤️", count: 0, me: false }] }),
        row(105, 1, "Camille", "", "2026-12-15 19:10:30", { audio_url: "{origin}/wp-content/uploads/zvr/voice-42.wav" }),
        row(106, 4, "Inès", "La vidéo de la dernière tentative : https://vimeo.com/76979871", "2026-12-15 19:12:00",
            { pinned: true, reactions: [{ emoji: "😂", count: 2, me: false }, { emoji: "😮", count: 1, me: true }] })
    ]

    readonly property var siteScripts: [{
        method: "GET",
        path: "/wp-json/zentrovia/v1/messenger/channels/10/messages",
        body: { messages: messages, pinned_messages: messages.filter(m => m.pinned), can_pin: true }
    }]

    Rectangle {
        anchors.fill: parent
        color: ZentroviaTheme.canvas
    }

    AppWindowChrome {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: ZentroviaTheme.surface
            Loader {
                id: loader
                anchors.fill: parent
                active: gallery.origin !== ""
                sourceComponent: TextChannelPane {
                    channelId: 10
                    name: "général"
                    iconKey: "chat"
                    canPin: true
                }
            }
        }
    }

    Timer {
        interval: 800
        running: gallery.variant !== "" && loader.status === Loader.Ready
        // qmllint disable
        onTriggered: {
            if (gallery.variant === "pinned")
                loader.item.openPinnedMessages()
            else
                loader.item.showMessageActions(104)
        }
        // qmllint enable
    }
}
