import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.Messenger

// The messenger hub, the application's home: the server rail (or strip), the open server's channels,
// the main pane and the members, in the wide or the narrow layout. The shell hands it the fields
// below; the three signals are its callbacks onOpenSection (with a ZentroviaShellSection value),
// onEditProfile and onOpenAccount. Its state holds every rule; this view lays it out.
Item {
    id: hub
    objectName: "MessengerHubScreen"

    property bool wide: true
    property string displayName
    property string username
    property string avatarUrl
    property bool signedIn: false

    signal openSection(int section)
    signal editProfile
    signal openAccount

    readonly property alias hubState: messengerState

    MessengerHubScreenState {
        id: messengerState
        signedIn: hub.signedIn
        wide: hub.wide
        onCreateServerDialogRequested: createDialog.open()
        onMembersSheetRequested: membersSheet.open()
    }

    // Ids of this file inside a Component: valid QML that Qt 6.4's qmllint cannot follow.
    // qmllint disable unqualified
    Component {
        id: statusBarComponent
        MemberStatusBar {
            displayName: hub.displayName
            avatarUrl: hub.avatarUrl
            signedIn: hub.signedIn
            offerSignIn: messengerState.serversSignedOut
            status: messengerState.shownPresence
            onOpenAccount: hub.openAccount()
            onEditProfile: hub.editProfile()
            onPickStatus: statusSheet.open()
        }
    }

    // The ring of the hub's toolkit buttons (the status bar's, the headers', the composer's).
    BarFocusMark {
        background: ZentroviaTheme.pageBackground
    }

    Loader {
        id: layout
        objectName: "hubLayout"
        anchors.fill: parent
        sourceComponent: hub.wide ? wideLayout : narrowLayout
    }

    Component {
        id: wideLayout
        HubWideLayout {
            hubState: messengerState
            statusBar: statusBarComponent
            onOpenSection: section => hub.openSection(section)
            onAddServer: addServerSheet.open()
        }
    }
    Component {
        id: narrowLayout
        HubNarrowLayout {
            hubState: messengerState
            statusBar: statusBarComponent
            onOpenSection: section => hub.openSection(section)
            onAddServer: addServerSheet.open()
        }
    }

    // The sheets and the dialog are made when first opened.
    LazyPopup {
        id: addServerSheet
        objectName: "addServerSheet"
        sourceComponent: AddServerSheet {
            onChosen: key => messengerState.chooseAddServer(key)
        }
    }

    LazyPopup {
        id: statusSheet
        objectName: "statusSheet"
        sourceComponent: StatusSheet {
            current: messengerState.myPresence
            onChosen: key => messengerState.setMyPresenceStatus(key)
        }
    }

    LazyPopup {
        id: createDialog
        sourceComponent: CreateServerDialog {
            hubState: messengerState
        }
    }

    // The narrow layout's members: 78 % of the height, the open server's panel.
    LazyPopup {
        id: membersSheet
        sourceComponent: BottomSheet {
            id: sheet
            objectName: "membersSheet"
            heightRatio: 0.78

            KeyedPane {
                id: sheetMembers
                Layout.fillWidth: true
                Layout.fillHeight: true
                key: sheet.visible ? messengerState.narrowKey : ""
                onBuild: key => sheetMembers.show(key === "" ? null : membersPanel.createObject(sheetMembers, {
                    serverId: messengerState.selectedServerId,
                    myRole: messengerState.roleForPanels,
                    embedded: true
                }))
            }
        }
    }

    // qmllint enable unqualified

    Component {
        id: membersPanel
        MessengerMembersPanel {}
    }
}
