#include "messenger/hub/messenger_hub_screen_state.h"
#include "messenger/members/member_mini_profile_card.h"
#include "messenger/members/messenger_members_panel_state.h"
#include "messenger/servers/messenger_server_settings_state.h"
#include "messenger_site_state.h"
#include "services/wp_api_service_testing.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/quick_items.h"
#include "widgets/app_navigator.h"

#include <QPointer>
#include <QQuickItem>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

/// The whole application on the stand-in site, signed in as camille (owner of server 1, where lucas
/// is a member).
class MembersViewTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    void SetUp() override {
        SiteTest::SetUp();
        // The first server with camille (owner) and lucas only, as these cases count on.
        site->store<MessengerSiteState>().servers[0].members.resize(2);
        // The session is stored before openHub() loads the application. No test goes through a
        // login form: openHub() just waits for signedIn(), which depends on this cookie.
        keepLoginCookie(store, site->store<SiteAccounts>().openSession(1));
    }
    void TearDown() override {
        // The window is destroyed first, and 50 ms are left for pending work, before the base
        // fixture takes down the site that the QML objects talk to.
        view.reset();
        spinFor(50);
        SiteTest::TearDown();
    }

    // Loads the application and leaves `hub` on server 1. A failed ASSERT returns from this
    // function only, not from the calling test, so the tests check the panel or state they fetch
    // afterwards.
    void openHub(int width = 1280) {
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(width, 760));
        ASSERT_NE(view->root(), nullptr);
        QQuickItem *hubItem = view->find(QStringLiteral("MessengerHubScreen"));
        ASSERT_NE(hubItem, nullptr);
        hub = hubItem->property("hubState").value<MessengerHubScreenState *>();
        ASSERT_NE(hub, nullptr);
        // The server list loads after sign-in. Selecting server 1 before the three servers are
        // there would race with that load, and canManage() is awaited below because the member
        // actions depend on the owner's role.
        ASSERT_TRUE(QmlView::waitFor([&] { return hub->signedIn() && hub->servers()->count() == 3; }));
        hub->openServer(1);
        ASSERT_TRUE(QmlView::waitFor([&] { return hub->selectedServerId() == 1 && hub->canManage(); }));
    }
    // Prefers an item that is on screen and falls back to one that merely exists, so a non-null
    // result does not prove visibility. Checks that something is not shown use visibleItem() or
    // isVisible() instead.
    QQuickItem *find(const QString &name) const {
        QQuickItem *shown = visibleItem(view->window->contentItem(), name);
        return shown ? shown : view->find(name);
    }
    MessengerMembersPanelState *panelState(QQuickItem *panel) const {
        return panel ? panel->property("panelState").value<MessengerMembersPanelState *>() : nullptr;
    }
    // Gives null both before the dialog is created and after it is gone, so waitFor can poll it in
    // either direction. The search is limited to the children of dialogHost.
    QObject *dialog(const QString &name) const {
        QQuickItem *host = view->find(QStringLiteral("dialogHost"));
        return host ? host->findChild<QObject *>(name) : nullptr;
    }
    QString text(const QString &name) const {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    std::unique_ptr<QmlView> view;
    // Borrowed from the screen's hubState property: null until openHub() succeeds, and not to be
    // used once `view` is reset.
    MessengerHubScreenState *hub = nullptr;
};

TEST_F(MembersViewTest, TheHubsColumnListsTheMembersByRoleWithTheirMarks) {
    openHub();
    QQuickItem *panel = find("MessengerMembersPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->property("embedded").toBool());
    MessengerMembersPanelState *state = panelState(panel);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return state->count() == 2; }));
    ASSERT_TRUE(QmlView::waitFor([&] { return text("membersHeader") == "MEMBRES — 2"; }));
    EXPECT_EQ(visibleItem(panel, "pageTitle"), nullptr) << "no top bar embedded";

    // The list lays its rows out at the next polish.
    QList<QQuickItem *> names;
    // Each poll fetches the names again, so the list sorted below comes from the same pass that
    // found two headers and two names.
    ASSERT_TRUE(QmlView::waitFor([&] {
        names = visibleItems(panel, "memberName");
        return visibleItems(panel, "roleHeader").size() == 2 && names.size() == 2;
    }));
    // Sorted by height in the window, so the check is on the order a member sees and not on the
    // order of the item tree. Scene coordinates make rows with different parents comparable.
    std::sort(names.begin(), names.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    EXPECT_EQ(names[0]->property("text").toString(), QString("Camille Laurent"));
    EXPECT_EQ(names[1]->property("text").toString(), QString("Lucas Moreau"));
    EXPECT_NE(visibleItem(panel, "ownerBadge"), nullptr);
    EXPECT_NE(visibleItem(panel, "memberMenuMark"), nullptr) << "the owner may act on lucas";

    // The action sheet of lucas: name, role and the owner's entries.
    state->showMemberMenu(4);
    QObject *sheet = nullptr;
    // The pointer is fetched again at each poll, and `opened` is awaited too, since the sheet can
    // exist before it has finished opening.
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return (sheet = dialog("memberActionSheet")) && sheet->property("opened").toBool(); }));
    EXPECT_EQ(text("actionSheetName"), QString("Lucas Moreau"));
    EXPECT_EQ(text("actionSheetRole"), QString("Membre"));
    EXPECT_NE(view->find("action-profile"), nullptr);
    EXPECT_NE(view->find("action-promote"), nullptr);
    // Lucas is a plain member at this point, so he can be promoted but there is nothing to demote
    // him from.
    EXPECT_EQ(view->find("action-demote"), nullptr);
    EXPECT_NE(view->find("action-kick"), nullptr);
    // Answers the sheet as if its entry had been chosen. The argument is wrapped in a QVariant
    // because that is how untyped QML function parameters are declared to invokeMethod.
    QMetaObject::invokeMethod(sheet, "answer", Q_ARG(QVariant, QStringLiteral("promote")));
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return site->store<MessengerSiteState>().servers[0].members[1].role == "admin"; }));
    ASSERT_TRUE(QmlView::waitFor([&] { return visibleItems(panel, "roleHeader").size() == 3; }));

    // Another server makes a fresh panel.
    QPointer<QQuickItem> first = panel;
    // The QPointer becomes null by itself when the old panel is destroyed, which proves that the
    // panel is replaced and not just given another serverId.
    hub->openServer(2);
    ASSERT_TRUE(QmlView::waitFor([&] {
        // Qt holds back deleteLater() until control returns to the right event loop level, which
        // may not happen inside a polling loop, so the deferred deletions are delivered
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    ASSERT_TRUE(QmlView::waitFor([&] { return find("MessengerMembersPanel") != nullptr; }));
    EXPECT_EQ(find("MessengerMembersPanel")->property("serverId").toLongLong(), 2);
}

TEST_F(MembersViewTest, AnErrorShowsRetryAndAKickIsConfirmedInADialog) {
    // Scripted before the application starts, so that the panel's very first load fails.
    site->script("GET", "/wp-json/zentrovia/v1/messenger/servers/1/members",
                 SiteReply::wpError(500, "zvr_down", "Service en panne."));
    openHub();
    QQuickItem *panel = find("MessengerMembersPanel");
    MessengerMembersPanelState *state = panelState(panel);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return visibleItem(panel, "membersError") != nullptr; }));
    EXPECT_EQ(text("membersHeader"), QString("MEMBRES — 0"));
    // The scripted error has to go before the retry, or the second load would meet the same 500.
    site->clearScripts();
    QQuickItem *retry = visibleItem(panel, "membersRetry");
    ASSERT_NE(retry, nullptr);
    QMetaObject::invokeMethod(retry, "clicked");
    ASSERT_TRUE(QmlView::waitFor([&] { return state->count() == 2 && visibleItem(panel, "membersList"); }));
    EXPECT_EQ(visibleItem(panel, "membersError"), nullptr);

    state->showMemberMenu(4);
    QObject *sheet = nullptr;
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return (sheet = dialog("memberActionSheet")) && sheet->property("opened").toBool(); }));
    // Choosing "kick" removes nobody yet: it leads to a second dialog, and only its accept button
    // sends the removal.
    QMetaObject::invokeMethod(sheet, "answer", Q_ARG(QVariant, QStringLiteral("kick")));
    QObject *confirm = nullptr;
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return (confirm = dialog("confirmDialog")) && confirm->property("opened").toBool(); }));
    EXPECT_EQ(text("confirmText"), QString("Expulser Lucas Moreau du serveur ?"));
    QQuickItem *accept = view->find("confirmAccept");
    ASSERT_NE(accept, nullptr);
    QMetaObject::invokeMethod(accept, "clicked");
    // Once the panel is down from two members to one, the site must already have dropped lucas, so
    // its record is read without a further wait.
    ASSERT_TRUE(QmlView::waitFor([&] { return state->count() == 1; }));
    EXPECT_EQ(site->store<MessengerSiteState>().servers[0].members.size(), 1);
}

TEST_F(MembersViewTest, TheMiniProfileRefinesItselfAndOnesOwnCardSaysMonProfil) {
    openHub();
    MessengerMembersPanelState *state = panelState(find("MessengerMembersPanel"));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return state->count() == 2; }));

    state->openMember(4);
    QObject *card = nullptr;
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return (card = dialog("memberMiniProfile")) && card->property("opened").toBool(); }));
    auto *cardState = card->property("card").value<MemberMiniProfileCard *>();
    ASSERT_NE(cardState, nullptr);
    // The card opens before its details are complete. The banner address is the sign that the
    // site's fuller profile has arrived.
    ASSERT_TRUE(QmlView::waitFor([&] { return !cardState->bannerUrl().isEmpty(); }))
        << "refined from the site";
    EXPECT_EQ(text("miniProfileName"), QString("Lucas Moreau"));
    EXPECT_EQ(text("miniProfileLogin"), QString("@lucas"));
    EXPECT_NE(view->find("miniProfileMessage"), nullptr);
    EXPECT_TRUE(view->find("miniProfileMessage")->isVisible());
    EXPECT_EQ(text("miniProfileProfile"), QString("Voir le profil"));
    QMetaObject::invokeMethod(card, "close");
    // Waits for lucas's card to leave the host. Otherwise the next dialog() call could return the
    // old card, still open, in place of camille's.
    ASSERT_TRUE(QmlView::waitFor([&] { return dialog("memberMiniProfile") == nullptr; }));

    state->openMember(1);
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return (card = dialog("memberMiniProfile")) && card->property("opened").toBool(); }));
    cardState = card->property("card").value<MemberMiniProfileCard *>();
    ASSERT_TRUE(QmlView::waitFor([&] { return cardState->isSelf(); }));
    ASSERT_TRUE(QmlView::waitFor([&] { return text("miniProfileProfile") == "Mon profil"; }));
    // The message button still exists on one's own card but is hidden, so the test asks for its
    // visibility and not for its absence.
    EXPECT_FALSE(view->find("miniProfileMessage")->isVisible());
    EXPECT_TRUE(view->find("miniProfileRoleBadge")->isVisible());
}

TEST_F(MembersViewTest, TheSettingsPageShowsTheServerAndItsMembersPage) {
    openHub();
    hub->openServerSettings();
    QQuickItem *page = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return (page = find("MessengerServerSettingsScreen")) != nullptr; }));
    auto *settings = page->property("settingsState").value<MessengerServerSettingsState *>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(text("settingsRole"), QString("Rôle : propriétaire"));
    EXPECT_EQ(find("settingsNameField")->property("text").toString(), QString("Les Rôlistes du Dimanche"));
    EXPECT_EQ(text("iconInitial"), QString("L"));
    EXPECT_TRUE(find("listedSwitch")->property("checked").toBool());
    EXPECT_EQ(visibleItem(page, "clearIconButton"), nullptr) << "no icon to remove";
    EXPECT_EQ(visibleItem(page, "clearBannerButton"), nullptr);

    // While the switch's change runs, every control is disabled and the top button spins.
    site->scriptOnce(
        "POST", "/wp-json/zentrovia/v1/messenger/servers/1",
        SiteReply::json(QJsonObject{{"server", QJsonObject{{"is_public", false}}}}).withDelay(400));
    // The 400 ms delay on the reply keeps the request running while the checks below read the page
    // without waiting.
    QMetaObject::invokeMethod(find("listedSwitch"), "clicked");
    EXPECT_FALSE(find("listedSwitch")->property("checked").toBool()) << "the new value at once";
    for (const char *name : {"topSaveButton", "settingsNameField", "changeIconButton", "changeBannerButton",
                             "createInviteButton", "manageRolesButton", "saveButton", "listedSwitch"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_TRUE(find("topSaveProgress")->isVisible());
    ASSERT_TRUE(QmlView::waitFor([&] { return !settings->busy(); }));
    EXPECT_TRUE(find("saveButton")->isEnabled());

    // "Gérer les rôles": the members panel as a page with its top bar.
    QMetaObject::invokeMethod(find("manageRolesButton"), "clicked");
    QQuickItem *members = nullptr;
    // The hub's column uses the same object name, so the search also requires a panel that is not
    // embedded and shows a page title.
    ASSERT_TRUE(QmlView::waitFor([&] {
        members = find("MessengerMembersPanel");
        return members && !members->property("embedded").toBool() && visibleItem(members, "pageTitle");
    }));
    ASSERT_TRUE(QmlView::waitFor(
        [&] { return visibleItem(members, "pageTitle")->property("text") == "Membres (2)"; }));
    EXPECT_EQ(visibleItem(members, "membersHeader"), nullptr) << "no header row on the page";
}

} // namespace
