import QtQuick
import Zentrovia.Theme

// The dim behind modal dialogs and sheets: the theme's scrim at 54 % in both modes (Qt 6.4's Material
// dark theme would dim with a light grey). Use it as `Overlay.modal: ModalScrim {}` in every modal
// popup; the title bar stays above it.
Rectangle {
    color: Qt.rgba(ZentroviaTheme.scrim.r, ZentroviaTheme.scrim.g, ZentroviaTheme.scrim.b, 0.54)
}
