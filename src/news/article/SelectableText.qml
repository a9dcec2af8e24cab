import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// Site text that the reader can select and copy: read-only, plain text (markup shows as typed),
// wrapped, with a line height of `lineHeightFactor` × the font size.
TextEdit {
    id: edit

    /// Line height as a factor of the font size; 0 keeps the font's own.
    property real lineHeightFactor: 0

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: ZentroviaTheme.onSurface
    selectionColor: ZentroviaTheme.primaryContainer
    selectedTextColor: ZentroviaTheme.onPrimaryContainer

    TextLineHeight {
        document: edit.textDocument
        lineHeight: edit.font.pixelSize * edit.lineHeightFactor
    }
}
