import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zentrovia.Theme
import Zentrovia.Widgets
import Zentrovia.News

// The home page's side drawer, in a dark palette of its own whatever the theme: the logo between the
// close and theme buttons, the category search, "Tous les articles" and the site's categories
// (critiques first), each opening its list of articles.
Drawer {
    id: drawer

    required property HomeScreenState home

    objectName: "homeDrawer"
    edge: Qt.LeftEdge

    background: Rectangle {
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "#031327"
            }
            GradientStop {
                position: 0.5
                color: "#041126"
            }
            GradientStop {
                position: 1
                color: "#031022"
            }
        }
    }

    component CircleButton: Rectangle {
        id: circle

        property string icon
        property string label
        signal tapped

        width: 34
        height: 34
        radius: 17
        color: circleTap.pressed ? "#1FFFFFFF" : "#0AFFFFFF"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: tapped()
        activeFocusOnTab: true
        Keys.onReturnPressed: circle.tapped()
        Keys.onEnterPressed: circle.tapped()
        Keys.onSpacePressed: circle.tapped()

        FocusMark {
            cornerRadius: 17
        }
        AppIcon {
            anchors.centerIn: parent
            name: circle.icon
            size: 18
            color: "#F1F6FF"
        }
        MouseArea {
            id: circleTap
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: circle.tapped()
        }
    }

    component MenuTile: Rectangle {
        id: tile

        property string icon
        property string label
        property string countText
        signal tapped

        height: tileRow.implicitHeight + 22
        color: tileTap.pressed ? "#1A4EA3FF" : tileTap.containsMouse ? "#0D4EA3FF" : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: countText !== "" ? qsTr("%1, %2 articles").arg(label).arg(countText) : label
        Accessible.onPressAction: tapped()
        /// A tile of the category list shares the list's one stop; the others are stops of their own.
        property bool tabStop: true
        activeFocusOnTab: tabStop
        Keys.onReturnPressed: tile.tapped()
        Keys.onEnterPressed: tile.tapped()
        Keys.onSpacePressed: tile.tapped()

        FocusMark {
            // The category list clips: the ring lies inside the tile.
            gap: -2
            cornerRadius: 4
        }

        Behavior on color {
            ColorAnimation {
                duration: 200
            }
        }

        Row {
            id: tileRow
            x: 14
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: tile.icon
                size: 18
                color: "#D7E8FF"
            }
            Text {
                objectName: "drawerTileLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - (count.visible ? count.width + 10 : 0)
                text: tile.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#EAF3FF"
                font.pixelSize: 15
                font.weight: 800
                font.letterSpacing: 0.15
            }
            Text {
                id: count
                objectName: "drawerTileCount"
                visible: tile.countText !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: tile.countText
                textFormat: Text.PlainText
                color: "#BFD7F2"
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        }
        MouseArea {
            id: tileTap
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.tapped()
        }
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        Item {
            width: parent.width
            height: 34

            CircleButton {
                objectName: "drawerClose"
                icon: "close_rounded"
                label: qsTr("Fermer")
                onTapped: drawer.close()
            }
            AppLogoTitle {
                anchors.centerIn: parent
                height: 32
            }
            CircleButton {
                objectName: "drawerTheme"
                anchors.right: parent.right
                icon: ThemeModeController.mode === ThemeModeController.Dark ? "light_mode_outlined" : "dark_mode_outlined"
                label: ZentroviaTheme.modeToggleText
                onTapped: ThemeModeController.toggle()
            }
        }

        TextField {
            id: search
            objectName: "categorySearch"
            // The hint is the field's only visible label.
            Accessible.name: qsTr("Rechercher une catégorie")
            width: parent.width
            text: drawer.home.categorySearch
            onTextChanged: drawer.home.categorySearch = text
            placeholderText: qsTr("Rechercher une catégorie...")
            placeholderTextColor: "#ADC6E3"
            color: "#E8F1FF"
            leftPadding: 40
            topPadding: 10
            bottomPadding: 10
            font.pixelSize: 14
            Material.accent: "#4EA3FF"
            background: Rectangle {
                radius: 9
                color: "#CC071B34"
                border.width: 1
                border.color: search.activeFocus ? "#804EA3FF" : "#385F8FBF"
            }

            AppIcon {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: "#E8F1FF"
            }
        }

        Text {
            text: qsTr("Navigation")
            textFormat: Text.PlainText
            color: "#EFF6FF"
            font.pixelSize: 17
            font.weight: 800
        }

        Column {
            width: parent.width
            spacing: 0

            MenuTile {
                objectName: "drawerAllArticles"
                width: parent.width
                icon: "grid_view_rounded"
                label: qsTr("Tous les articles")
                onTapped: drawer.close()
            }
            Rectangle {
                width: parent.width
                height: 1
                color: "#3D4EA3FF"
            }
        }

        Item {
            width: parent.width
            height: content.height - y

            BusyIndicator {
                anchors.centerIn: parent
                running: drawer.home.categoriesLoading
                visible: running
                Material.accent: "#4EA3FF"
            }
            Text {
                objectName: "drawerNoCategories"
                visible: !drawer.home.categoriesLoading && drawer.home.categories.noCategories
                padding: 16
                text: qsTr("Aucune catégorie disponible.")
                textFormat: Text.PlainText
                color: "#D7E8FF"
            }
            Text {
                objectName: "drawerNoMatch"
                visible: !drawer.home.categoriesLoading && !drawer.home.categories.noCategories
                         && drawer.home.categories.count === 0
                padding: 16
                text: qsTr("Aucun résultat.")
                textFormat: Text.PlainText
                color: "#D7E8FF"
            }
            ListView {
                objectName: "drawerCategories"
                visible: !drawer.home.categoriesLoading && drawer.home.categories.count > 0
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: drawer.home.categories
                // One stop of the Tab walk; the arrow keys go from category to category.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Catégories")

                // qmllint disable unqualified
                delegate: FocusScope {
                    id: row

                    required property int index
                    required property double categoryId
                    required property string name
                    required property string label
                    required property string countText
                    required property bool critique

                    width: ListView.view.width
                    height: rowColumn.implicitHeight

                    Column {
                        id: rowColumn
                        width: parent.width
                        Rectangle {
                            visible: row.index > 0
                            width: parent.width
                            height: 1
                            color: "#2E4EA3FF"
                        }
                        MenuTile {
                            objectName: "drawerCategory"
                            width: parent.width
                            icon: row.critique ? "rate_review_outlined" : "label_outline_rounded"
                            label: row.label
                            countText: row.countText
                            tabStop: false
                            focus: true
                            onTapped: {
                                drawer.close()
                                drawer.home.openCategoryArticles(row.categoryId, row.name)
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
