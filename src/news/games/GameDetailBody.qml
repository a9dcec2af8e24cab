import QtQuick
import QtQuick.Controls
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The loaded game's page: one scrolling column.
Flickable {
    id: body
    objectName: "gameDetailList"

    required property GameDetailScreenState pageState

    contentWidth: width
    contentHeight: column.height + 8 + 24
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ScrollBar {}

    component SectionTitle: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurface
        font.pixelSize: ZentroviaTheme.titleLarge.size
        font.weight: 700
    }
    component MutedText: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ZentroviaTheme.onSurfaceVariant
        font.pixelSize: ZentroviaTheme.bodyMedium.size
    }
    component Gap: Item {
        width: 1
    }
    component OutlinedCard: Rectangle {
        property real borderOpacity: 0.5
        width: parent ? parent.width : 0
        radius: 14
        color: ZentroviaTheme.cardColor
        border.width: 1
        border.color: Qt.rgba(ZentroviaTheme.outlineVariant.r, ZentroviaTheme.outlineVariant.g,
                              ZentroviaTheme.outlineVariant.b, borderOpacity)
    }

    Column {
        id: column
        x: 16
        y: 8
        width: body.width - 32

        GameHeroHeader {
            width: parent.width
            name: body.pageState.name
            releaseLine: body.pageState.releaseLine
            imageUrl: body.pageState.imageUrl
            hasPegi: body.pageState.hasPegi
            pegiLabel: body.pageState.pegiLabel
            pegiImage: body.pageState.pegiImage
        }

        Gap {
            height: 16
        }
        GameMetaCard {
            width: parent.width
            rows: body.pageState.metaRows
        }

        Column {
            objectName: "gameAbout"
            width: parent.width
            visible: body.pageState.description !== ""

            Gap {
                height: 20
            }
            SectionTitle {
                text: qsTr("À propos")
            }
            Gap {
                height: 8
            }
            OutlinedCard {
                objectName: "gameDescriptionCard"
                height: description.implicitHeight + 28

                HtmlRichTextView {
                    id: description
                    objectName: "gameDescription"
                    x: 14
                    y: 14
                    width: parent.width - 28
                    html: body.pageState.description
                }
            }
        }

        Gap {
            height: 20
        }
        SectionTitle {
            text: qsTr("Avis des lecteurs")
        }
        Gap {
            height: 8
        }
        OutlinedCard {
            objectName: "gameReaderCard"
            height: readers.implicitHeight + 28

            Column {
                id: readers
                x: 14
                y: 14
                width: parent.width - 28

                Text {
                    objectName: "gameReaderSummary"
                    width: parent.width
                    text: body.pageState.readerSummary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: body.pageState.showsAllReviews ? ZentroviaTheme.onSurface : ZentroviaTheme.onSurfaceVariant
                    font.pixelSize: body.pageState.showsAllReviews ? ZentroviaTheme.bodyLarge.size : ZentroviaTheme.bodyMedium.size
                    font.weight: body.pageState.showsAllReviews ? Font.Bold : Font.Normal
                }
                Gap {
                    height: 12
                    visible: body.pageState.latestReviews.length > 0
                }
                // qmllint disable unqualified
                Repeater {
                    model: body.pageState.latestReviews

                    LatestReaderReview {
                        required property var modelData
                        width: readers.width
                        title: modelData.title
                        ratingText: modelData.ratingText
                        author: modelData.author
                        excerpt: modelData.excerpt
                    }
                }
                // qmllint enable unqualified
            }
        }
        Column {
            width: parent.width
            visible: body.pageState.showsAllReviews

            Gap {
                height: 8
            }
            Button {
                id: allReviews
                objectName: "gameAllReviewsButton"
                flat: true
                leftPadding: 16
                rightPadding: 16
                onClicked: body.pageState.openAllReviews()
                Accessible.name: qsTr("Voir tous les avis")
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: allReviews.down ? Qt.rgba(ZentroviaTheme.primary.r, ZentroviaTheme.primary.g, ZentroviaTheme.primary.b, 0.12) : "transparent"
                    border.width: 1
                    border.color: ZentroviaTheme.outline
                }
                contentItem: Row {
                    spacing: 8
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "reviews_outlined"
                        size: 18
                        color: ZentroviaTheme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Voir tous les avis")
                        textFormat: Text.PlainText
                        color: ZentroviaTheme.primary
                        font.pixelSize: ZentroviaTheme.labelLarge.size
                        font.weight: ZentroviaTheme.labelLarge.weight
                    }
                }
            }
        }

        Gap {
            height: 20
        }
        SectionTitle {
            text: qsTr("Médias du jeu")
        }
        Gap {
            height: 8
        }
        MutedText {
            objectName: "gameNoMedia"
            visible: body.pageState.media.length === 0
            text: qsTr("Aucun média disponible.")
        }
        ListView {
            objectName: "gameMediaStrip"
            visible: body.pageState.media.length > 0
            width: parent.width
            height: 110
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: body.pageState.media
            boundsBehavior: Flickable.StopAtBounds

            delegate: SiteImage {
                required property string modelData
                width: 160
                height: 110
                radius: 10
                source: modelData
                fallback: Component {
                    ImageFallback {
                        radius: 10
                        icon: "broken_image_outlined"
                    }
                }
            }
        }

        Gap {
            height: 20
        }
        SectionTitle {
            text: qsTr("Articles liés")
        }
        Gap {
            height: 8
        }
        MutedText {
            objectName: "gameNoArticles"
            visible: body.pageState.related.length === 0
            text: qsTr("Aucun article lié pour le moment.")
        }
        // Ids of this file inside delegates: valid QML that Qt 6.4's qmllint cannot follow.
        // qmllint disable unqualified
        Repeater {
            model: body.pageState.related

            GameRelatedArticle {
                required property var modelData
                required property int index
                width: column.width
                title: modelData.title
                excerpt: modelData.excerpt
                imageUrl: modelData.imageUrl
                onClicked: body.pageState.openRelated(index)
            }
        }
        // qmllint enable unqualified
    }
}
