/*
 * Drives the application window against a local site and checks what the messenger hub displays in
 * its wide and narrow layouts. A test calls the hub's state object or sets a property on its QML
 * item, waits until the window has caught up, then reads items by object name. SetUp keeps a login
 * before any view exists, so a test that needs other site data, other settings or no login at
 * startup changes them before it builds the view. The hub pointers are borrowed from that view and
 * last only as long as it does.
 */
#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger_site_state.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "theme/text_contrast.h"
#include "theme/zentrovia_theme.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "widgets/app_navigator.h"

#include <QColor>
#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Panes are destroyed through deleteLater; let those deletions happen.
bool destroyed(const QPointer<QQuickItem> &item) {
    // Each poll sends the deferred deletions by hand, because Qt does not deliver them from a
    // plain processEvents at the loop level where they were posted. The QPointer turns null when
    // the item dies. An item that is null from the start passes at once, so the caller must have
    // held a live one before.
    return QmlView::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return item.isNull();
    });
}

/// The whole application on the stand-in site, signed in as camille, with a real cache file.
class HubViewTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        // The cookie is in the store before a window exists, so the application finds it when it
        // starts.
        keepLoginCookie(store, site->store<SiteAccounts>().openSession(1));
    }
    void TearDown() override {
        // The view goes first, while the site is still up, and the event loop then runs for 50 ms
        // to let what it left queued finish. hubItem and hub point to nothing valid after this.
        view.reset();
        spinFor(50);
        SiteTest::TearDown();
    }

    // Builds the window and returns once the hub is signed in and its list is loaded. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void open(int width = 1280) {
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(width, 720));
        ASSERT_NE(view->root(), nullptr);
        hubItem = view->find(QStringLiteral("MessengerHubScreen"));
        ASSERT_NE(hubItem, nullptr);
        hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
        ASSERT_NE(hub, nullptr);
        // The demo site gives camille three servers. A test that adds or removes one before open()
        // would make this wait time out.
        ASSERT_TRUE(QmlView::waitFor([&] { return hub->signedIn() && hub->servers()->count() == 3; }));
    }

    // A visible item wins over a hidden one of the same name. The fallback means that a non-null
    // answer does not prove the item is on screen; shows() does that.
    QQuickItem *find(const QString &name) const {
        QQuickItem *shown = visibleItem(view->window->contentItem(), name);
        return shown ? shown : view->find(name);
    }
    // Reads the pane that the hub holds at this moment, so the result must be fetched again after
    // each change of channel or server. It is null when there is no hubMainPane, as in the narrow
    // layout.
    QQuickItem *mainPane() const {
        QQuickItem *pane = find(QStringLiteral("hubMainPane"));
        return pane ? pane->property("pane").value<QQuickItem *>() : nullptr;
    }
    bool shows(const QString &name) const {
        return visibleItem(view->window->contentItem(), name) != nullptr;
    }
    void openServer(qint64 id) {
        // The requests are counted from the start of the test. When a server is opened a second
        // time the count is already above zero, so the wait then rests on the selection alone and
        // the 100 ms after it give the reply time to arrive.
        hub->openServer(id);
        ASSERT_TRUE(QmlView::waitFor(
            [&] { return hub->selectedServerId() == id && site->requestsTo(detailPath(id)).size() > 0; }));
        spinFor(100);
    }
    static QString detailPath(qint64 id) {
        return QStringLiteral("/wp-json/zentrovia/v1/messenger/servers/%1").arg(id);
    }
    // A reference to the data the site answers from: an edit made through it shows in later
    // replies.
    MessengerSiteState &siteState() { return site->store<MessengerSiteState>(); }

    std::unique_ptr<QmlView> view;
    // Both pointers belong to objects inside the view; the fixture never deletes them.
    QQuickItem *hubItem = nullptr;
    MessengerHubScreenState *hub = nullptr;
};

TEST_F(HubViewTest, EachChannelGetsAPaneOfItsOwnAndAReplacedPaneIsDestroyed) {
    open();
    ASSERT_NE(mainPane(), nullptr);
    EXPECT_EQ(mainPane()->objectName(), QString("PrivateMessagesScreen"));
    EXPECT_TRUE(mainPane()->property("wide").toBool());
    EXPECT_TRUE(mainPane()->property("embedded").toBool());

    openServer(1);
    // The QPointer outlives the pane it watches, which lets the test see later that the pane was
    // destroyed and not reused. Server 1 opens on channel 10 with no selectChannel() call.
    QPointer<QQuickItem> general = mainPane();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->objectName(), QString("TextChannelPane"));
    EXPECT_EQ(general->property("channelId").toLongLong(), 10);
    EXPECT_EQ(general->property("name").toString(), QString("général"));
    EXPECT_EQ(general->property("iconKey").toString(), QString("chat"));
    EXPECT_TRUE(general->property("canPin").toBool());

    hub->selectChannel(11);
    // Read with no wait in between: the new pane is in place when selectChannel() returns, and
    // only the deletion of the old one comes later.
    QPointer<QQuickItem> announcements = mainPane();
    EXPECT_EQ(announcements->property("channelId").toLongLong(), 11);
    ASSERT_TRUE(destroyed(general));

    hub->selectChannel(12);
    QPointer<QQuickItem> tavern = mainPane();
    EXPECT_EQ(tavern->objectName(), QString("VoiceChannelPane"));
    EXPECT_EQ(tavern->property("name").toString(), QString("Taverne vocale"));
    EXPECT_EQ(tavern->property("iconKey").toString(), QString("headphones"));
    hub->selectChannel(13);
    // Channels 12 and 13 are both voice channels, yet 13 still gets a new pane; the old one is not
    // given another channelId.
    QPointer<QQuickItem> raid = mainPane();
    EXPECT_EQ(raid->property("channelId").toLongLong(), 13);
    EXPECT_EQ(raid->property("userLimit").toInt(), 5);
    ASSERT_TRUE(destroyed(tavern) && destroyed(announcements));

    // Reopening the same server keeps the pane; another server's first text channel replaces it.
    runSync(hub->openServerAndWait(1));
    // The same pointer also shows that channel 13 stays selected: falling back to the first text
    // channel would have built a pane for channel 10.
    EXPECT_EQ(mainPane(), raid.data());
    openServer(2);
    EXPECT_EQ(mainPane()->property("channelId").toLongLong(), 20);
    EXPECT_TRUE(mainPane()->property("canPin").toBool()) << "camille is admin of server 2";
    ASSERT_TRUE(destroyed(raid));

    // The directory and the private messages take the same slot as the channel panes, so
    // mainPane() finds them too.
    hub->openDirectory();
    EXPECT_EQ(mainPane()->objectName(), QString("MessengerDirectoryPane"));
    hub->openDms();
    EXPECT_EQ(mainPane()->objectName(), QString("PrivateMessagesScreen"));
}

TEST_F(HubViewTest, TheWideLayoutShowsTheServerColumnsOnlyWithAServerOpen) {
    open();
    // view->find() is called directly because the column must not exist at all yet, which is more
    // than being hidden.
    EXPECT_EQ(view->find("channelsSidebar"), nullptr) << "made once a server is open";
    EXPECT_TRUE(shows("memberStatusBar")) << "under the private messages";
    openServer(3);
    ASSERT_TRUE(shows("channelsSidebar"));
    QQuickItem *title = find("serverTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QString("Club Rétro 16-bit"));
    EXPECT_EQ(find("channelsSidebar")->width(), 260);

    QQuickItem *members = find("membersColumn");
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->width(), 232);
    // The column itself stays and its `item` is replaced for each server, so `members` can be read
    // again after server 2 opens while `panel` must go null. The role changes with it, from owner
    // of server 3 to admin of server 2.
    QPointer<QQuickItem> panel = members->property("item").value<QQuickItem *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->property("serverId").toLongLong(), 3);
    EXPECT_EQ(panel->property("myRole").toString(), QString("owner"));
    EXPECT_TRUE(panel->property("embedded").toBool());
    openServer(2);
    QQuickItem *next = members->property("item").value<QQuickItem *>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->property("serverId").toLongLong(), 2);
    EXPECT_EQ(next->property("myRole").toString(), QString("admin"));
    EXPECT_TRUE(destroyed(panel));

    // A server without channels asks for one.
    siteState().channels.removeIf([](const MessengerSiteState::Channel &c) { return c.serverId == 3; });
    openServer(3);
    // Server 3's detail was already requested at the start of the test, so openServer() may return
    // before the new reply is in. This wait covers that reply: with the channels gone, the
    // selected id falls to 0, which means no channel.
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedChannelId() == 0; }));
    EXPECT_EQ(mainPane()->objectName(), QString("chooseChannel"));
}

TEST_F(HubViewTest, TheNarrowLayoutCrossFadesOnlyWhenItsViewChanges) {
    open(1280);
    // The window keeps its 1280 pixels and only the property changes, so the narrow layout takes
    // over the same hub state.
    hubItem->setProperty("wide", false);
    QQuickItem *switcher = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return (switcher = find("narrowSwitcher")) != nullptr; }));
    EXPECT_TRUE(shows("serverStrip"));
    EXPECT_FALSE(shows("serverRail"));
    // Asks the switcher each time, since its current item is replaced whenever the view changes.
    const auto current = [&] { return switcher->property("currentItem").value<QQuickItem *>(); };
    ASSERT_TRUE(QmlView::waitFor([&] { return find("PrivateMessagesScreen") != nullptr; }));
    EXPECT_FALSE(find("PrivateMessagesScreen")->property("wide").toBool());

    QPointer<QQuickItem> dms = current();
    hub->openDirectory();
    // Read straight after the call, before any event runs: the fade has already begun. A wait here
    // could miss it.
    EXPECT_TRUE(switcher->property("busy").toBool()) << "a cross-fade";
    ASSERT_TRUE(QmlView::waitFor([&] { return !switcher->property("busy").toBool(); }));
    ASSERT_TRUE(destroyed(dms));
    EXPECT_NE(find("MessengerDirectoryPane"), nullptr);

    openServer(1);
    // The current item is read only once the fade has ended, so that `sidebar` is the item that
    // stays.
    ASSERT_TRUE(QmlView::waitFor([&] { return !switcher->property("busy").toBool(); }));
    QPointer<QQuickItem> sidebar = current();
    EXPECT_EQ(sidebar->objectName(), QString("channelsSidebar"));
    EXPECT_EQ(find("hubMainPane"), nullptr) << "no main pane in the narrow layout";
    runSync(hub->openServerAndWait(1));
    EXPECT_FALSE(switcher->property("busy").toBool()) << "the same server does not cross-fade";
    // runSync() runs the event loop, so a short fade could be over before `busy` is read. The
    // unchanged pointer proves that nothing was replaced.
    EXPECT_EQ(current(), sidebar.data());

    // Back to the wide layout: the selection stays.
    hubItem->setProperty("wide", true);
    ASSERT_TRUE(QmlView::waitFor([&] { return find("hubMainPane") != nullptr; }));
    EXPECT_EQ(hub->selectedServerId(), 1);
    EXPECT_EQ(mainPane()->property("channelId").toLongLong(), 10);
}

TEST_F(HubViewTest, TheServerListStatesInTheRailAndTheStrip) {
    // Nothing is expected to answer at this address, so the first load fails. It has to be set
    // before the view exists, and open() cannot be used because it insists on three loaded
    // servers.
    WpApiServiceTesting::setSettings(QStringLiteral("http://127.0.0.1:9"));
    view =
        std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    hubItem = view->find(QStringLiteral("MessengerHubScreen"));
    ASSERT_NE(hubItem, nullptr);
    hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serversStatus() == LoadState::Failed; }));
    EXPECT_FALSE(hub->serversError().isEmpty());
    EXPECT_TRUE(shows("serversErrorIcon"));
    EXPECT_FALSE(shows("serversSpinner"));
    EXPECT_FALSE(shows("serverButtons"));
    // The rail shows only an icon for the failure; the button to try again is in the strip of the
    // narrow layout.
    hubItem->setProperty("wide", false);
    ASSERT_TRUE(QmlView::waitFor([&] { return shows("serversRetryButton"); }));

    // "Réessayer" runs a visible load: the spinner, then the servers.
    WpApiServiceTesting::setSettings(site->origin());
    // The reply is held until release(), so the loading state can be checked without depending on
    // timing. It lists one server where the site has three, so a count of 1 can only come from
    // this reply.
    auto list = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", "/wp-json/zentrovia/v1/messenger/servers",
        SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"id", 1}, {"name", "Rôlistes"}}}}})
            .heldBy(list));
    QMetaObject::invokeMethod(find("serversRetryButton"), "clicked");
    // The status changes within the click itself, before the request is answered; the spinner may
    // need a few more events to appear.
    EXPECT_EQ(hub->serversStatus(), LoadState::Loading);
    EXPECT_TRUE(QmlView::waitFor([&] { return shows("serversSpinner"); }));
    list->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->servers()->count() == 1; }));
    EXPECT_TRUE(QmlView::waitFor([&] { return shows("serverButtons") && shows("serverButton-1"); }));
}

// Signed out, the site refuses the server list: the rail and the strip say so plainly, with no
// error mark and no "Réessayer" (trying again changes nothing until the member signs in).
TEST_F(HubViewTest, SignedOutTheServerListSaysSoWithoutAnErrorMark) {
    // Removes the login that SetUp kept, before the application starts and looks for it.
    store.entries.clear();
    view =
        std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"), QSize(1280, 720));
    hubItem = view->find(QStringLiteral("MessengerHubScreen"));
    ASSERT_NE(hubItem, nullptr);
    hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serversStatus() == LoadState::Failed; }));
    // A refusal ends in the Failed status just as a network failure does. This flag is what tells
    // the two apart, and the glyph, its colour and the text follow from it.
    EXPECT_TRUE(hub->serversSignedOut());
    EXPECT_FALSE(hub->serversError().contains(QStringLiteral("Exception")));
    ASSERT_TRUE(shows("serversErrorIcon"));
    QQuickItem *glyph = find("serversErrorGlyph");
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->property("name").toString(), QString("person_outline"));
    EXPECT_NE(glyph->property("color").value<QColor>(), ZentroviaTheme::instance().error());
    // The rail is dark in both themes: the glyph reads on it.
    EXPECT_GE(TextContrast::ratio(glyph->property("color").value<QColor>(),
                                  ZentroviaTheme::instance().navRailBackground()),
              TextContrast::kMinimumRatio);

    hubItem->setProperty("wide", false);
    ASSERT_TRUE(QmlView::waitFor([&] { return shows("serversSignedOut"); }));
    EXPECT_EQ(find("serversSignedOut")->property("text").toString(), QString("Vous n’êtes pas connecté."));
    EXPECT_FALSE(shows("serversRetryButton"));
}

TEST_F(HubViewTest, TheStatusBarFollowsTheSignedInState) {
    open();
    ASSERT_TRUE(QmlView::waitFor([&] { return shows("statusButton"); }));
    EXPECT_EQ(find("statusLine")->property("text").toString(), QString("En ligne"));
    EXPECT_TRUE(shows("editProfileButton"));
    EXPECT_TRUE(shows("statusDot"));

    // Only the property changes here; the session on the site stays open. The test therefore
    // covers how the bar follows the property and not a real sign-out.
    hubItem->setProperty("signedIn", false);
    ASSERT_TRUE(QmlView::waitFor([&] { return !shows("statusButton"); }));
    EXPECT_EQ(find("statusLine")->property("text").toString(), QString("Se connecter"));
    EXPECT_FALSE(shows("editProfileButton"));
    EXPECT_FALSE(shows("statusDot"));
}

TEST_F(HubViewTest, ServerNamesAreDrawnAsWrittenAndFetchNothing) {
    // Index 2 is the server with id 3. The name is set before open() so that the first list
    // already carries it. Drawn as rich text, the image tag would make the window ask the site for
    // probe.png, and the site would count that request.
    siteState().servers[2].name = QStringLiteral("<img src=\"%1/probe.png\"><b>Club</b>").arg(site->origin());
    open();
    openServer(3);
    // A request that must not come gives nothing to wait for, so the test lets a fixed time pass
    // before it counts.
    spinFor(300);
    EXPECT_EQ(find("serverTitle")->property("text").toString(), siteState().servers[2].name);
    EXPECT_EQ(site->requestsTo("/probe.png").size(), 0);
    hub->openDirectory();
    spinFor(300);
    EXPECT_EQ(site->requestsTo("/probe.png").size(), 0);
}

TEST_F(HubViewTest, TheSettingsPageOpensForManagersAndItsRecordIsShownAfter) {
    open();
    openServer(1);
    // Taken before the page opens, so that the difference at the end counts the list loads caused
    // by closing it.
    const int listLoads = int(site->requestsTo("/wp-json/zentrovia/v1/messenger/servers").size());
    hub->openServerSettings();
    QQuickItem *page = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return (page = find("MessengerServerSettingsScreen")) != nullptr; }));
    EXPECT_EQ(page->property("serverId").toLongLong(), 1);
    EXPECT_EQ(page->property("myRole").toString(), QString("owner"));
    EXPECT_EQ(page->property("server").value<MessengerServerSettings>().name,
              QString("Les Rôlistes du Dimanche"));
    MessengerServerSettings renamed;
    renamed.name = QStringLiteral("Les Rôlistes (renommé)");
    renamed.isPublic = false;
    // The page hands its record back through this property, so it is set before pop() closes the
    // page. Nothing is saved on the site, which means the new title can only come from this
    // record.
    page->setProperty("pageResult", QVariant::fromValue(renamed));
    AppNavigator::instance().pop();
    ASSERT_TRUE(QmlView::waitFor([&] { return hub->serverTitle() == "Les Rôlistes (renommé)"; }));
    EXPECT_EQ(int(site->requestsTo("/wp-json/zentrovia/v1/messenger/servers").size()), listLoads + 1);
    EXPECT_EQ(find("MessengerServerSettingsScreen"), nullptr);
}

TEST_F(HubViewTest, TheCreateDialogStaysOpenOnABlankNameAndCountsTo120) {
    open();
    hub->chooseAddServer(QStringLiteral("create"));
    // The dialog is looked up as a plain QObject child of the hub, since find() returns only
    // QQuickItem objects.
    QObject *dialog = hubItem->findChild<QObject *>(QStringLiteral("createServerDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return dialog->property("opened").toBool(); }));
    QQuickItem *field = find("serverNameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("maximumLength").toInt(), 120);
    EXPECT_TRUE(find("listedSwitch")->property("checked").toBool());
    // Three blanks are text but no name. Confirming must leave the dialog open, and the 100 ms
    // below give a wrong closing time to show.
    field->setProperty("text", QStringLiteral("   "));
    QMetaObject::invokeMethod(find("createServerConfirm"), "clicked");
    spinFor(100);
    EXPECT_TRUE(dialog->property("visible").toBool());
    // The keys go to whichever item has the focus. With the three blanks already there, 130 more
    // would make 133 characters if nothing stopped them. The checks then ask for at most 120 and
    // for a counter that shows the length really reached.
    for (int i = 0; i < 130; ++i)
        QTest::keyClick(view->window, Qt::Key_A);
    EXPECT_LE(field->property("text").toString().size(), 120);
    EXPECT_EQ(find("serverNameCounter")->property("text").toString(),
              QStringLiteral("%1/120").arg(field->property("text").toString().size()));
    QTest::keyClick(view->window, Qt::Key_Escape);
    EXPECT_TRUE(QmlView::waitFor([&] { return !dialog->property("visible").toBool(); }));
}

// The directory's body follows its load: the spinner, the cards, the explanation of an empty
// directory, the error with "Réessayer"; the list stays hidden behind every load and every failure.
TEST_F(HubViewTest, TheDirectoryShowsOneBodyForEachStateOfItsLoad) {
    open();
    const QString route = QStringLiteral("/wp-json/zentrovia/v1/messenger/directory");
    // Holding the reply keeps the directory in its loading state until the spinner has been seen.
    auto first = std::make_shared<SiteHold>();
    site->scriptOnce(
        "GET", route,
        SiteReply::json(QJsonObject{{"servers", QJsonArray{QJsonObject{{"id", 4}, {"name", "Kart"}}}}})
            .heldBy(first));
    hub->openDirectory();
    const QStringList bodies{"directorySpinner", "directoryCards", "directoryEmpty", "directoryError"};
    // Returns the names of the visible bodies in the order of `bodies`. Comparing it with a list
    // of one name checks at once that this body is shown and that the other three are not.
    const auto shown = [&] {
        QStringList names;
        for (const QString &body : bodies) {
            if (shows(body))
                names.append(body);
        }
        return names;
    };
    ASSERT_TRUE(QmlView::waitFor([&] { return shown() == QStringList{"directorySpinner"}; }));
    first->release();
    ASSERT_TRUE(QmlView::waitFor([&] { return shown() == QStringList{"directoryCards"}; }));
    EXPECT_TRUE(QmlView::waitFor([&] { return shows("directoryCard-4"); }));

    site->scriptOnce("GET", route, SiteReply::wpError(500, "boom", "Annuaire en panne."));
    // Starts a second load on the pane's own state object, by name, so the test needs no knowledge
    // of its type. The cards of the first load exist by then and must give way to the error.
    QMetaObject::invokeMethod(mainPane()->property("paneState").value<QObject *>(), "load");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown() == QStringList{"directoryError"}; }));
    EXPECT_EQ(find("directoryError")->property("text").toString(), QString("Annuaire en panne."));

    // An empty list is a successful reply: it leads to the explanation and not to the error, even
    // right after a failure.
    site->scriptOnce("GET", route, SiteReply::json(QJsonObject{{"servers", QJsonArray{}}}));
    QMetaObject::invokeMethod(find("directoryRetry"), "clicked");
    ASSERT_TRUE(QmlView::waitFor([&] { return shown() == QStringList{"directoryEmpty"}; }));
}

} // namespace
