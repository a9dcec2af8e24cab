import QtQuick
import Zentrovia.Theme

// One content block of an article (a row of ContentBlocksModel), drawn by the view of its kind
// (ContentHeadingBlock, ContentTextBlock for paragraphs and list items, ContentQuoteBlock,
// ContentImageBlock) and as wide as it is given; each block keeps its spacing inside its own
// height. The page gives its body text style.
Loader {
    id: view

    required property string kind
    required property string text
    required property string imageUrl

    property real bodySize: 16.5
    property real bodyLineHeight: 1.8
    property color bodyColor: ZentroviaTheme.dark ? ZentroviaTheme.onSurface : "#374151"

    source: {
        switch (kind) {
        case "image":
            return Qt.resolvedUrl("ContentImageBlock.qml")
        case "heading":
            return Qt.resolvedUrl("ContentHeadingBlock.qml")
        case "quote":
            return Qt.resolvedUrl("ContentQuoteBlock.qml")
        default:
            return Qt.resolvedUrl("ContentTextBlock.qml")
        }
    }

    // Every block view has these inputs.
    Binding {
        target: view.item
        property: "text"
        value: view.text
        when: view.status === Loader.Ready
    }
    Binding {
        target: view.item
        property: "imageUrl"
        value: view.imageUrl
        when: view.status === Loader.Ready
    }
    Binding {
        target: view.item
        property: "bottomGap"
        value: view.kind === "listItem" ? 10 : 16
        when: view.status === Loader.Ready
    }
    Binding {
        target: view.item
        property: "bodySize"
        value: view.bodySize
        when: view.status === Loader.Ready
    }
    Binding {
        target: view.item
        property: "bodyLineHeight"
        value: view.bodyLineHeight
        when: view.status === Loader.Ready
    }
    Binding {
        target: view.item
        property: "bodyColor"
        value: view.bodyColor
        when: view.status === Loader.Ready
    }
}
