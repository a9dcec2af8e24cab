#include "screenshot_home.h"

#include "content_catalog.h"
#include "services/site_route_prefixes.h"
#include "site_routes.h"
#include "ui_support/qml_view.h"
#include "widgets/app_navigator.h"

#include <QMetaObject>
#include <QQuickItem>

namespace {

// isHomeScreen accepts only these exact names, and a name added here also needs its branch in
// showHomeScreen, or it will show the top of the home page.
const QStringList kScreens{"home",        "home-scrolled",        "home-releases",
                           "home-drawer", "home-reviews-members", "category",
                           "latest-news", "latest-news-end"};

// The condition is never true, so the wait lasts the full time.
void settle(int ms) {
    QmlView::waitFor([] { return false; }, ms);
}

// Scrolls a flickable so that `item` stands near its top.
void scrollTo(QQuickItem *flickable, QQuickItem *item, qreal above = 12) {
    // Taken in the coordinates of the content, so the result does not depend on how far the list
    // is already scrolled.
    const QPointF at = item->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF());
    // The furthest the content can scroll. It is negative when the content is shorter than the
    // view, hence the qMax below. With content of 3000 and a height of 600 it is 2400, so an item
    // at 2500 stops at 2400 and stands lower than asked.
    const qreal most = flickable->property("contentHeight").toReal() - flickable->height();
    flickable->setProperty("contentY", qBound<qreal>(0, at.y() - above, qMax<qreal>(0, most)));
}

} // namespace

bool isHomeScreen(const QString &screen) {
    return kScreens.contains(screen);
}

QString showHomeScreen(const QString &screen, StandInSite &site, QmlView &view) {
    seedHomeContent(site);
    const QString news = QStringLiteral("News");
    if (screen == QLatin1String("category")) {
        AppNavigator::instance().push(
            AppNavigator::page(news, QStringLiteral("CategoryArticlesScreen")),
            {{QStringLiteral("categoryId"), 30}, {QStringLiteral("categoryName"), "Actus"}});
        settle(1500);
        return {};
    }
    if (screen.startsWith(QLatin1String("latest-news"))) {
        AppNavigator::instance().push(AppNavigator::page(news, QStringLiteral("LatestNewsScreen")));
        QQuickItem *list = nullptr;
        // Either outcome ends the wait: the list, or an error that is visible and has a text. The
        // list is looked up at each try, as it may not exist yet.
        if (!QmlView::waitFor([&] {
                list = view.find(QStringLiteral("latestList"));
                const QQuickItem *error = view.find(QStringLiteral("latestError"));
                return list != nullptr ||
                       (error && error->isVisible() && !error->property("text").toString().isEmpty());
            }))
            return QStringLiteral("the latest news did not load");
        if (!list) {
            settle(900); // its failure in place of the list
            return {};
        }
        if (screen.endsWith(QLatin1String("-end"))) {
            // Each round looks the button up again and presses it only while it is visible, so
            // fewer pages than rounds does no harm.
            for (int i = 0; i < 3; ++i) {
                QQuickItem *more = view.find(QStringLiteral("latestMore"));
                if (more && more->isVisible())
                    QMetaObject::invokeMethod(more, "clicked");
                settle(700);
            }
        }
        settle(900);
        // Done for both screens: the end of the list holds the button for more or, once the pages
        // are loaded, the end mark.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        settle(900);
        return {};
    }

    if (screen == QLatin1String("home-reviews-members")) {
        // The review route kept for members, and no review category to stand in for it.
        site.script("GET", SiteRoutePrefix::kWp + QStringLiteral("/review"),
                    SiteReply::wpError(401, QStringLiteral("rest_forbidden"),
                                       QStringLiteral("Sorry, you are not allowed to do that.")));
        // Must be scripted before the page is pushed, or the page could already have asked for the
        // real list.
        site.script("GET", SiteRoutePrefix::kWp + QStringLiteral("/categories"),
                    SiteReply::rawJson(R"([{"id": 30, "name": "Actus", "slug": "actus", "count": 6}])"));
    }
    AppNavigator::instance().push(AppNavigator::page(news, QStringLiteral("HomeScreen")), {},
                                  NavigationRequest::Transition::SectionRise);
    QQuickItem *list = nullptr;
    QQuickItem *failure = nullptr;
    // `list` and `failure` keep what the last try found, which is how the code below tells the two
    // outcomes apart.
    if (!QmlView::waitFor(
            [&] {
                list = view.find(QStringLiteral("homeList"));
                failure = view.find(QStringLiteral("homeFailure"));
                return list != nullptr || (failure && failure->isVisible());
            },
            8000))
        return QStringLiteral("the home page did not load");
    settle(1800);
    if (!list)
        return {}; // its failure in place of the body
    if (screen == QLatin1String("home-scrolled") || screen == QLatin1String("home-reviews-members")) {
        QQuickItem *target = nullptr;
        if (!QmlView::waitFor(
                [&] { return (target = view.find(QStringLiteral("popularGames"))) != nullptr; }))
            return QStringLiteral("no popular games");
        // Leaves 48 pixels above the rail instead of the usual 12.
        scrollTo(list, target, 48);
        settle(1500);
    } else if (screen == QLatin1String("home-releases")) {
        const qreal end = list->property("contentHeight").toReal() - list->height();
        list->setProperty("contentY", qMax<qreal>(0, end));
        settle(1500);
    } else if (screen == QLatin1String("home-drawer")) {
        QQuickItem *menu = view.find(QStringLiteral("menuButton"));
        if (!menu)
            return QStringLiteral("no menu button");
        QMetaObject::invokeMethod(menu, "clicked");
        settle(600);
        // Looked up only after the drawer has had time to open.
        QQuickItem *search = view.find(QStringLiteral("categorySearch"));
        if (!search)
            return QStringLiteral("no category search");
        // The spaces around the word are deliberate input: the drawer gets the query untrimmed.
        search->setProperty("text", QStringLiteral("  Criti "));
        settle(800);
    }
    return {};
}
