import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// One row of the members panel's list (its model is MembersPanelListModel): a role's header in
// capitals, the 10 px gap after a section, or a member with avatar, presence dot and name, ending in
// the owner's badge or, where the signed-in member may act on him, the action sheet's mark.
Item {
    id: row

    required property int index
    required property string kind
    required property string label
    required property string initial
    required property string avatarUrl
    required property string presence
    required property bool owner
    required property bool actionable

    readonly property var rowsModel: ListView.view ? ListView.view.model : null

    /// The list's current row while the list has the focus: its menu button is then a Tab stop.
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null && ListView.view.activeFocus
    readonly property string spokenText: {
        const parts = [label, MemberPresence.label(presence)];
        if (owner)
            parts.push(qsTr("propriétaire"));
        return parts.join(", ");
    }

    objectName: kind === "member" ? "memberRow" : kind === "header" ? "roleHeader" : "sectionGap"
    Accessible.role: kind === "member" ? Accessible.ListItem : Accessible.Heading
    Accessible.name: kind === "member" ? spokenText : label
    Accessible.ignored: kind === "gap"
    Accessible.focusable: kind === "member"
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (kind === "member") rowsModel.activate(index)
    // Enter opens the profile card, the menu key or Shift+F10 the member's menu.
    Keys.onReturnPressed: if (kind === "member") rowsModel.activate(index)
    Keys.onEnterPressed: if (kind === "member") rowsModel.activate(index)
    Keys.onSpacePressed: if (kind === "member") rowsModel.activate(index)
    Keys.onMenuPressed: if (actionable) rowsModel.openMenu(index)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) && row.actionable) {
            event.accepted = true;
            row.rowsModel.openMenu(row.index);
        }
    }
    height: kind === "member" ? 40 : kind === "header" ? 30 : 10

    // _RoleHeader
    Text {
        visible: row.kind === "header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: ZentroviaTheme.onSurface
        opacity: 0.6
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 0.5
    }

    Rectangle {
        id: memberRow
        visible: row.kind === "member"
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? Qt.rgba(ZentroviaTheme.onSurface.r, ZentroviaTheme.onSurface.g,
                                       ZentroviaTheme.onSurface.b, 0.06) : "transparent"
        FocusMark {
            shown: row.activeFocus
            gap: 0
            radius: memberRow.radius
        }

        Item {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28

            Rectangle {
                id: initialDisc
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(0xFC / 255, 0x5F / 255, 0x20 / 255, 0.35)
                visible: !picture.ready
                Text {
                    anchors.centerIn: parent
                    text: row.initial
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.inkOn(initialDisc.color, ZentroviaTheme.pageBackground)
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
            }
            SiteImage {
                id: picture
                anchors.fill: parent
                radius: 14
                source: row.kind === "member" ? row.avatarUrl : ""
            }
            PresenceDot {
                objectName: "memberDot"
                x: parent.width - width + 1
                y: parent.height - height + 1
                status: row.presence
                ringColor: ZentroviaTheme.surface
                dotSize: MemberPresence.membersPanelDot
            }
        }

        Text {
            objectName: "memberName"
            anchors.left: avatar.right
            anchors.leftMargin: 10
            anchors.right: mark.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.owner ? ZentroviaTheme.primary : ZentroviaTheme.onSurface
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        Item {
            id: mark
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28

            AppIcon {
                objectName: "ownerBadge"
                anchors.centerIn: parent
                visible: row.owner
                name: "workspace_premium"
                size: 16
                color: ZentroviaTheme.primary
                // The row's name says it.
                Accessible.ignored: true
            }
            ToolButton {
                objectName: "memberMenuMark"
                readonly property bool marksOwnFocus: true
                anchors.fill: parent
                visible: row.actionable && !row.owner
                padding: 0
                focusPolicy: row.keyboardCurrent ? Qt.StrongFocus : Qt.NoFocus
                onClicked: row.rowsModel.openMenu(row.index)
                Accessible.name: qsTr("Actions pour %1").arg(row.label)
                contentItem: AppIcon {
                    name: "more_vert"
                    size: 16
                    color: ZentroviaTheme.onSurface
                    opacity: 0.5
                }
                FocusMark {
                    shown: parent.visualFocus
                    background: ZentroviaTheme.surface
                    radius: width / 2
                    gap: 0
                }
            }
        }

        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: row.rowsModel.activate(row.index)
            onLongPressed: {
                if (row.actionable)
                    row.rowsModel.openMenu(row.index)
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: {
                if (row.actionable)
                    row.rowsModel.openMenu(row.index)
            }
        }
    }
}
