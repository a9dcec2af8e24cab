import QtQuick
import Zentrovia.Theme
import Zentrovia.Widgets

// Site or member HTML shown as rich text, always through the one sanitiser (HtmlRichTextSource):
// no picture wider than the view nor taller than the view is wide, no style sheet, links handed to `linkHandler` (a function of the
// link's address) only when they are http, https or mailto; without a handler links do nothing.
// Give the view a width: its images and lines follow it.
Text {
    id: view

    property string html
    property var linkHandler: null
    property color linkColor: ZentroviaTheme.primary
    property real paragraphGap: 6

    text: source.text
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: ZentroviaTheme.onSurface
    font.pixelSize: ZentroviaTheme.bodyMedium.size
    onLinkActivated: link => {
        if (view.linkHandler && source.isOpenableLink(link))
            view.linkHandler(link)
    }

    HtmlRichTextSource {
        id: source
        html: view.html
        maxImageWidth: Math.floor(view.width)
        maxImageHeight: Math.floor(view.width)
        paragraphGap: view.paragraphGap
        linkColor: view.linkColor
    }

    HoverHandler {
        cursorShape: view.linkHandler && view.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
