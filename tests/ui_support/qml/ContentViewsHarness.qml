import QtQuick
import QtQuick.Layouts
import Zentrovia.Theme
import Zentrovia.Widgets

// Test and screenshot harness of the shared content views: pictures (cover, fit, rounded corners,
// fallbacks), the HTML view and the type scale. Pictures come from the stand-in site at `origin`.
Rectangle {
    id: harness

    property string origin
    property string html
    property var openedLinks: []
    property bool withLinkHandler: true
    readonly property string uploads: origin + "/wp-content/uploads/2026/03/"

    function recordLink(link) {
        harness.openedLinks = harness.openedLinks.concat([link]);
    }

    color: ZentroviaTheme.canvas

    Flickable {
        anchors.fill: parent
        contentHeight: grid.height + 48
        clip: true

        GridLayout {
            id: grid
            x: 24
            y: 24
            width: harness.width - 48
            columns: width >= 1100 ? 2 : 1
            columnSpacing: 32

            ColumnLayout {
                id: column
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: grid.columns === 2 ? 620 : grid.width
                spacing: 16

                Text {
                    text: qsTr("Images du site")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleLarge.size
                    font.weight: 800
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 16

                    SiteImage {
                        objectName: "coverRounded"
                        width: 220
                        height: 140
                        radius: 16
                        source: harness.uploads + "essai-couverture-1200x675.jpg"
                    }
                    SiteImage {
                        objectName: "fitRounded"
                        width: 220
                        height: 140
                        cover: false
                        radius: 12
                        source: harness.uploads + "essai-portrait-600x900.png"
                        Rectangle {
                            anchors.fill: parent
                            color: "transparent"
                            border.color: ZentroviaTheme.outlineVariant
                        }
                    }
                    SiteImage {
                        objectName: "topRounded"
                        width: 220
                        height: 140
                        topRadius: 18
                        bottomRadius: 0
                        source: harness.uploads + "essai-banniere-1200x675.webp"
                    }
                    SiteImage {
                        objectName: "square"
                        width: 140
                        height: 140
                        source: harness.uploads + "essai-carre-96.jpg"
                    }
                    SiteImage {
                        objectName: "missing"
                        width: 220
                        height: 140
                        radius: 14
                        source: harness.uploads + "essai-absente-1200x675.jpg"
                        fallback: ImageFallback {
                            objectName: "missingFallback"
                            radius: 14
                        }
                    }
                    SiteImage {
                        objectName: "refused"
                        width: 220
                        height: 140
                        radius: 14
                        source: "file:///etc/hostname"
                        fallback: ImageFallback {
                            objectName: "refusedFallback"
                            radius: 14
                            icon: "image_not_supported_outlined"
                        }
                    }
                }

                Text {
                    text: qsTr("Vue HTML")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleLarge.size
                    font.weight: 800
                }

                Rectangle {
                    Layout.preferredWidth: Math.min(560, column.width)
                    Layout.preferredHeight: htmlView.height + 28
                    radius: 14
                    color: ZentroviaTheme.surface
                    border.color: ZentroviaTheme.cardBorder

                    HtmlRichTextView {
                        id: htmlView
                        objectName: "htmlView"
                        x: 14
                        y: 14
                        width: parent.width - 28
                        html: harness.html
                        linkHandler: harness.withLinkHandler ? harness.recordLink : null
                    }
                }

            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 4

                Text {
                    text: qsTr("Échelle typographique")
                    textFormat: Text.PlainText
                    color: ZentroviaTheme.onSurface
                    font.pixelSize: ZentroviaTheme.titleLarge.size
                    font.weight: 800
                }

                Repeater {
                    model: ["displaySmall", "headlineLarge", "headlineMedium", "headlineSmall", "titleLarge",
                        "titleMedium", "titleSmall", "bodyLarge", "bodyMedium", "bodySmall", "labelLarge", "labelMedium",
                        "labelSmall"]
                    delegate: Text {
                        required property string modelData
                        readonly property zentroviaTextStyle style: ZentroviaTheme[modelData]
                        Layout.fillWidth: true
                        text: modelData + " " + style.size + "/" + Math.round(style.size * style.lineHeight)
                            + " · Portez ce vieux whisky au juge blond qui fume"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: ZentroviaTheme.onSurface
                        font.pixelSize: style.size
                        font.weight: style.weight
                        font.letterSpacing: style.letterSpacing
                        lineHeightMode: Text.FixedHeight
                        lineHeight: style.size * style.lineHeight
                    }
                }
            }
        }
    }
}
