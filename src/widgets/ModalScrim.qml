import QtQuick
import Zentrovia.Theme

// The dim behind modal dialogs and sheets: the theme's scrim at 54 % in both modes (Qt 6.4's Material
// dark theme would dim with a light grey). Use it as `Overlay.modal: ModalScrim {}` in every modal
// popup; the title bar stays above it.
Rectangle {
    color: Qt.rgba(ZentroviaTheme.scrim.r, ZentroviaTheme.scrim.g, ZentroviaTheme.scrim.b, 0.54)

    // The dim lies under the whole popup as well, and keeps what the popup's controls leave of a press
    // from reaching the page beneath. Rows and cells tap through TapHandlers, which take only a
    // passive grab, and Qt Quick goes on offering the press to the pointer handlers under the popup
    // until someone grabs it for himself: the message under a sheet saw the same tap. This grabs
    // every press that reaches it and yields it to any control, list or drag that wants it later.
    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    }
}
