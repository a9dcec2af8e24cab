import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme

// The button row under the client's dialogs. Material writes every button of a DialogButtonBox in the
// accent, and the accent is the filled buttons' deep orange, made to carry light text: as the text of
// a flat button ("Annuler") on the dark dialog it reads at 2.6:1. The row writes in the theme's
// primary instead, the orange that reads on every surface of both themes; a highlighted button keeps
// its light ink on the accent, since Material takes its foreground only from the button itself.
// The box's own role is a tab list (its buttons sit in a list view): a screen reader would read
// the buttons as tabs, so the row says it is a group of buttons.
DialogButtonBox {
    Material.foreground: ZentroviaTheme.primary
    Accessible.role: Accessible.Grouping
}
