import QtQuick
import Zentrovia.Theme

// An empty or failure text of a home section, in the muted colour.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: ZentroviaTheme.onSurfaceVariant
    font.pixelSize: ZentroviaTheme.bodyMedium.size
}
