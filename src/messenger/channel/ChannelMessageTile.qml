import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// One message of a text channel: avatar, name, pin mark and time, the body with its media, and the
// reactions with the add-reaction button. While the pointer is over it a small toolbar floats at its
// top right (react, pin, more); a right click or a long press opens the actions. The avatar and the
// name open the member's mini-profile. Every action goes back to the pane through the signals.
Item {
    id: tile
    objectName: "channelMessageTile"

    required property int index
    required property var messageId
    required property var userId
    required property string displayName
    required property string initial
    required property string avatarUrl
    required property string content
    required property string time
    required property string gifUrl
    required property string imageUrl
    required property string audioUrl
    required property string videoFileUrl
    required property string videoUrl
    required property bool pinned
    required property var reactions
    required property string status
    required property string username

    signal more
    signal showReactionPicker(Item anchor)
    signal react(string emoji)
    signal togglePin

    readonly property color brand: ZentroviaTheme.primary
    readonly property color muted: ZentroviaTheme.onSurfaceVariant
    readonly property bool hovered: hover.hovered
    readonly property bool openable: userId >= 1

    /// The list's current message while the list has the focus: its own controls are Tab stops then,
    /// those of the other messages are not (the arrow keys go from message to message).
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null && ListView.view.activeFocus
    /// What a screen reader reads for the whole message.
    readonly property string spokenText: {
        const parts = [displayName];
        if (time !== "")
            parts.push(time);
        if (pinned)
            parts.push(qsTr("épinglé"));
        if (content !== "")
            parts.push(content);
        if (imageUrl !== "")
            parts.push(qsTr("image"));
        if (gifUrl !== "")
            parts.push(qsTr("GIF"));
        if (videoUrl !== "" || videoFileUrl !== "")
            parts.push(qsTr("vidéo"));
        if (audioUrl !== "")
            parts.push(qsTr("message vocal"));
        for (const reaction of reactions)
            parts.push(qsTr("réaction %1 %2").arg(reaction.emoji).arg(Math.max(1, reaction.count)));
        return parts.join(", ");
    }

    implicitHeight: row.implicitHeight + 12
    Accessible.role: Accessible.ListItem
    Accessible.name: spokenText
    Accessible.focusable: true
    Accessible.focused: activeFocus
    // The toolbar's actions from the keyboard: Enter, the menu key or Shift+F10.
    Keys.onReturnPressed: tile.more()
    Keys.onEnterPressed: tile.more()
    Keys.onMenuPressed: tile.more()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            event.accepted = true;
            tile.more();
        }
    }
    // The hovered tile's toolbar overhangs the tile above it.
    z: hovered ? 1 : 0

    component ToolbarButton: ToolButton {
        id: toolbarButton
        property string glyph
        property color glyphColor: ZentroviaTheme.onSurfaceVariant
        property string tip
        implicitWidth: 34
        implicitHeight: 30
        padding: 0
        Accessible.name: tip
        PlainToolTip {
            text: toolbarButton.tip
        }
        contentItem: AppIcon {
            name: toolbarButton.glyph
            size: 18
            color: toolbarButton.glyphColor
        }
    }

    function openProfile() {
        if (tile.openable)
            MemberMiniProfile.show(tile, tile.userId, tile.displayName, tile.avatarUrl, tile.status, tile.username)
    }

    Rectangle {
        anchors.fill: parent
        color: tile.hovered ? (ZentroviaTheme.dark ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(0, 0, 0, 0.03)) : "transparent"
        Behavior on color {
            ColorAnimation { duration: 120 }
        }
    }

    FocusMark {
        shown: tile.activeFocus
        gap: 0
        radius: 6
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: tile.more()
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onLongPressed: tile.more()
    }

    // Positioners and anchors rather than layouts: a long list makes and reuses many tiles.
    Item {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 6
        implicitHeight: Math.max(40, body.implicitHeight)

        // Avatar.
        Item {
            objectName: "tileAvatar"
            width: 40
            height: 40
            activeFocusOnTab: tile.openable && tile.keyboardCurrent
            Accessible.role: tile.openable ? Accessible.Button : Accessible.Graphic
            Accessible.name: qsTr("Profil de %1").arg(tile.displayName)
            Accessible.focusable: tile.openable
            Accessible.focused: activeFocus
            Accessible.onPressAction: tile.openProfile()
            Keys.onReturnPressed: tile.openProfile()
            Keys.onEnterPressed: tile.openProfile()
            Keys.onSpacePressed: tile.openProfile()

            FocusMark {
                radius: width / 2
            }

            Rectangle {
                id: initialDisc
                anchors.fill: parent
                radius: 20
                color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.28)
                Text {
                    anchors.centerIn: parent
                    visible: !avatar.ready
                    text: tile.initial
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                }
            }
            SiteImage {
                id: avatar
                anchors.fill: parent
                radius: 20
                source: tile.avatarUrl
            }
            HoverHandler {
                enabled: tile.openable
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                enabled: tile.openable
                onTapped: tile.openProfile()
            }
        }

        Column {
            id: body
            x: 54
            width: parent.width - 54
            spacing: 0

            Row {
                spacing: 0
                Text {
                    objectName: "tileName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(40, body.width - 150))
                    text: tile.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: tile.brand
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    lineHeight: 1.2
                    HoverHandler {
                        enabled: tile.openable
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        enabled: tile.openable
                        onTapped: tile.openProfile()
                    }
                }
                Item {
                    visible: tile.pinned
                    width: 18
                    height: 12
                    anchors.verticalCenter: parent.verticalCenter
                    AppIcon {
                        objectName: "tilePinned"
                        x: 6
                        name: "push_pin"
                        size: 12
                        color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.9)
                    }
                }
                Text {
                    objectName: "tileTime"
                    visible: tile.time !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 8
                    text: tile.time
                    textFormat: Text.PlainText
                    color: tile.muted
                    opacity: 0.85
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }

            Item {
                width: body.width
                height: 3
            }
            MessageRichContent {
                width: body.width
                text: tile.content
                gifUrl: tile.gifUrl
                imageUrl: tile.imageUrl
                videoUrl: tile.videoUrl
                audioUrl: tile.audioUrl
                videoFileUrl: tile.videoFileUrl
                mediaWidth: RichContent.mediaWidthFor(tile.Window.width)
                keyboardActive: tile.keyboardCurrent
            }
            Item {
                width: body.width
                height: 6
            }

            Flow {
                objectName: "tileReactions"
                width: body.width
                spacing: 4

                Repeater {
                    model: tile.reactions
                    // qmllint disable unqualified
                    delegate: ReactionChip {
                        required property var modelData
                        emoji: modelData.emoji
                        count: modelData.count
                        mine: modelData.mine
                        tabStop: tile.keyboardCurrent
                        onTapped: tile.react(modelData.emoji)
                    }
                    // qmllint enable unqualified
                }
                Rectangle {
                    id: addReaction
                    objectName: "tileAddReaction"
                    width: 32
                    height: 24
                    radius: 10
                    color: Qt.rgba(ZentroviaTheme.surfaceContainerHighest.r, ZentroviaTheme.surfaceContainerHighest.g,
                                   ZentroviaTheme.surfaceContainerHighest.b, 0.55)
                    border.width: 1
                    border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                                          ZentroviaTheme.outlineVariant.b, 0.55)
                    activeFocusOnTab: tile.keyboardCurrent
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Ajouter une réaction")
                    Accessible.focusable: true
                    Accessible.focused: activeFocus
                    Accessible.onPressAction: tile.showReactionPicker(addReaction)
                    Keys.onReturnPressed: tile.showReactionPicker(addReaction)
                    Keys.onEnterPressed: tile.showReactionPicker(addReaction)
                    Keys.onSpacePressed: tile.showReactionPicker(addReaction)
                    FocusMark {
                        radius: parent.radius + gap
                        gap: 2
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        name: "add_reaction"
                        size: 15
                        color: tile.muted
                    }
                    HoverHandler {
                        id: addHover
                        cursorShape: Qt.PointingHandCursor
                    }
                    PlainToolTip {
                        wanted: addHover.hovered
                        text: qsTr("Ajouter une réaction")
                    }
                    TapHandler { onTapped: tile.showReactionPicker(addReaction) }
                }
            }
        }
    }

    // Made only while hovered, so that the tiles of a long list stay light.
    // qmllint disable unqualified
    Loader {
        active: tile.hovered
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: -10
        sourceComponent: Rectangle {
            objectName: "tileToolbar"
            width: tools.implicitWidth + 4
            height: tools.implicitHeight + 4
            radius: 8
            color: ZentroviaTheme.dark ? "#2B2D31" : ZentroviaTheme.surfaceContainerHigh
            BoxShadow {
                anchors.fill: parent
                z: -1
                radius: parent.radius
                blur: 8
                offsetY: 2
                color: Qt.rgba(0, 0, 0, 0.25)
            }

            Row {
                id: tools
                anchors.centerIn: parent
                ToolbarButton {
                    id: reactButton
                    objectName: "toolbarReact"
                    glyph: "add_reaction"
                    tip: qsTr("Réagir")
                    onClicked: tile.showReactionPicker(reactButton)
                }
                ToolbarButton {
                    objectName: "toolbarPin"
                    glyph: "push_pin"
                    glyphColor: tile.pinned ? tile.brand : tile.muted
                    tip: tile.pinned ? qsTr("Désépingler") : qsTr("Épingler")
                    onClicked: tile.togglePin()
                }
                ToolbarButton {
                    objectName: "toolbarMore"
                    glyph: "more_horiz"
                    tip: qsTr("Plus")
                    onClicked: tile.more()
                }
            }
        }
    }
    // qmllint enable unqualified
}
