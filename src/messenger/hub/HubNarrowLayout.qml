import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentrovia.Messenger

// The narrow layout: the server strip above one area that cross-fades (220 ms) whenever the view's
// key changes ("directory", "dms", "server-" and the id): the directory or the private messages above
// the member's bar, or the open server's channel sidebar alone.
ColumnLayout {
    id: narrow
    objectName: "hubNarrowLayout"

    required property MessengerHubScreenState hubState
    required property Component statusBar

    signal openSection(int section)
    signal addServer

    spacing: 0

    ServerStrip {
        Layout.fillWidth: true
        Layout.preferredHeight: 72
        hubState: narrow.hubState
        onOpenSection: section => narrow.openSection(section)
        onAddServer: narrow.addServer()
    }

    StackView {
        id: switcher
        objectName: "narrowSwitcher"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true

        property string shownKey

        function show(key) {
            if (key === shownKey)
                return
            const first = shownKey === ""
            shownKey = key
            const view = key === "directory" ? directoryView : key === "dms" ? dmsView : serverView
            if (first)
                push(view, {}, StackView.Immediate)
            else
                replace(null, view, {})
        }

        Component.onCompleted: show(narrow.hubState.narrowKey)
        Connections {
            target: narrow.hubState
            function onSelectionChanged() { switcher.show(narrow.hubState.narrowKey) }
        }

        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic }
        }
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: directoryView
        ColumnLayout {
            spacing: 0
            MessengerDirectoryPane {
                Layout.fillWidth: true
                Layout.fillHeight: true
                hubState: narrow.hubState
                onCreateServer: narrow.hubState.chooseAddServer("create")
                onJoinViaInvite: narrow.hubState.joinViaInvite()
            }
            Loader {
                Layout.fillWidth: true
                sourceComponent: narrow.statusBar
            }
        }
    }
    Component {
        id: dmsView
        ColumnLayout {
            spacing: 0
            PrivateMessagesScreen {
                Layout.fillWidth: true
                Layout.fillHeight: true
                wide: false
                embedded: true
            }
            Loader {
                Layout.fillWidth: true
                sourceComponent: narrow.statusBar
            }
        }
    }
    Component {
        id: serverView
        ChannelsSidebar {
            hubState: narrow.hubState
            wide: false
        }
    }
    // qmllint enable unqualified
}
