import QtQuick
import QtQuick.Controls
import Zentrovia.Widgets
import Zentrovia.News

// The home page's data view: the hero slider across the width, then the news grid, the popular
// games, both review rails, the agenda and the upcoming releases, in one vertical list.
Flickable {
    id: body

    required property HomeScreenState home
    /// The window is at least 900 px wide.
    property bool wide: width >= 900

    objectName: "homeList"
    contentHeight: column.height
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        width: body.width
        spacing: 0

        HomeHeroSlider {
            width: parent.width
            height: body.wide ? 380 : 320
            items: body.home.heroItems
            onArticleOpened: article => body.home.openArticle(article)
        }

        Column {
            x: 16
            width: parent.width - 32
            topPadding: 20
            bottomPadding: 28
            spacing: 24

            Column {
                width: parent.width

                HomeSectionTitle {
                    width: parent.width
                    title: qsTr("Dernières actualités")
                }
                HomeNewsGrid {
                    visible: body.home.gridItems.count > 0
                    width: parent.width
                    items: body.home.gridItems
                    onArticleOpened: article => body.home.openArticle(article)
                    onSeeAllRequested: body.home.openLatestNews()
                }
                HomeMutedText {
                    objectName: "noMoreNews"
                    visible: body.home.gridItems.count === 0
                    width: parent.width
                    text: qsTr("Plus d’actualités bientôt.")
                }
            }

            Column {
                width: parent.width

                HomeSectionTitle {
                    width: parent.width
                    title: qsTr("Jeux populaires")
                }
                HomeMutedText {
                    objectName: "noPopularGames"
                    // The row has no waiting state: while the games load again it shows this text.
                    visible: body.home.gamesStatus !== LoadState.Ready || body.home.popularGames.count === 0
                    width: parent.width
                    text: qsTr("Aucun jeu pour le moment.")
                }
                ListView {
                    objectName: "popularGames"
                    visible: body.home.gamesStatus === LoadState.Ready && body.home.popularGames.count > 0
                    width: parent.width
                    height: visible ? 196 : 0
                    orientation: ListView.Horizontal
                    spacing: 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: body.home.popularGames

                    // qmllint disable unqualified
                    delegate: HomeGameCard {
                        required property var game
                        required name
                        required imageUrl

                        width: 128
                        height: 196
                        pictureHeight: 196 - 8 - 2 * 16
                        onClicked: body.home.openGame(game)
                    }
                    // qmllint enable unqualified
                }
            }

            HomeReviewsSection {
                width: parent.width
                title: qsTr("Critiques")
                itemLabel: qsTr("Critique")
                emptyText: qsTr("Aucune critique disponible pour le moment.")
                status: body.home.gameReviewsStatus
                reviews: body.home.gameReviews
                failure: body.home.gameReviewsFailure
            }
            HomeReviewsSection {
                width: parent.width
                title: qsTr("Tests matériels")
                itemLabel: qsTr("Test matériel")
                emptyText: qsTr("Aucun test matériel disponible pour le moment.")
                status: body.home.hardwareReviewsStatus
                reviews: body.home.hardwareReviews
                failure: body.home.hardwareReviewsFailure
            }

            Column {
                objectName: "agendaSection"
                width: parent.width

                HomeSectionTitle {
                    width: parent.width
                    title: qsTr("Agenda geek")
                    extraGap: 10
                }
                HomeSectionSpinner {
                    visible: body.home.eventsStatus === LoadState.Loading
                    width: parent.width
                    height: 200
                }
                HomeMutedText {
                    objectName: "agendaFailure"
                    visible: body.home.eventsStatus === LoadState.Failed
                    width: parent.width
                    text: body.home.eventsFailure.signInRequired
                          ? body.home.eventsFailure.text : qsTr("Impossible de charger l'agenda pour le moment.")
                }
                SignInAction {
                    width: parent.width
                    topGap: 8
                    failure: body.home.eventsFailure
                }
                HomeMutedText {
                    objectName: "agendaEmpty"
                    visible: body.home.eventsStatus === LoadState.Ready && body.home.events.count === 0
                    width: parent.width
                    text: qsTr("Aucun événement à venir pour le moment.")
                }
                HomeEventsRail {
                    visible: body.home.eventsStatus === LoadState.Ready && body.home.events.count > 0
                    width: parent.width
                    height: visible ? 268 : 0
                    events: body.home.events
                    onEventOpened: row => body.home.openEvent(row)
                }
            }

            Column {
                objectName: "releasesSection"
                width: parent.width

                HomeSectionTitle {
                    width: parent.width
                    title: qsTr("PROCHAINES SORTIES")
                    extraGap: 10
                }
                HomeSectionSpinner {
                    visible: body.home.gamesStatus === LoadState.Loading
                    width: parent.width
                    height: 120
                }
                HomeMutedText {
                    objectName: "releasesFailure"
                    visible: body.home.gamesStatus === LoadState.Failed
                    width: parent.width
                    text: body.home.gamesFailure.signInRequired
                          ? body.home.gamesFailure.text : qsTr("Impossible de charger les prochaines sorties.")
                }
                SignInAction {
                    width: parent.width
                    topGap: 8
                    failure: body.home.gamesFailure
                }
                HomeMutedText {
                    objectName: "releasesEmpty"
                    visible: body.home.gamesStatus === LoadState.Ready && body.home.upcomingReleases.count === 0
                    width: parent.width
                    text: qsTr("Aucune sortie prochaine pour le moment.")
                }
                ListView {
                    objectName: "upcomingReleases"
                    visible: body.home.gamesStatus === LoadState.Ready && body.home.upcomingReleases.count > 0
                    width: parent.width
                    height: visible ? 320 : 0
                    orientation: ListView.Horizontal
                    spacing: 14
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: body.home.upcomingReleases

                    // qmllint disable unqualified
                    delegate: HomeGameCard {
                        required property var game
                        required name
                        required imageUrl
                        required releaseLabel
                        required platformsText

                        width: 188
                        height: 320
                        releaseCard: true
                        pictureHeight: 210
                        fallbackIcon: "calendar_today"
                        fallbackIconSize: 36
                        onClicked: body.home.openGame(game)
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
