/*
 * Drives the application's shell as real QML against the test site and checks what it shows and
 * how often it asks the site. A test that needs a member keeps a login cookie before it opens the
 * window, because the shell fetches the profile at start. From there the tests open and close
 * pages through the shell and the navigator, and follow MemberSession, the hub's items and the
 * count of requests. The session, the navigator and the notifications are shared singletons, so
 * listeners are detached and pages popped before moving on. Two short tests at the top check the
 * name rule and the foreground flag without a window.
 */
#include "account/login_screen_state.h"
#include "models/member_profile_record.h"
#include "services/app_activity.h"
#include "services/member_session.h"
#include "services/site_route_prefixes.h"
#include "services/transient_notifications.h"
#include "services/wp_api_service_testing.h"
#include "shell/app_shell_state.h"
#include "site_accounts.h"
#include "support/kept_login.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "widgets/app_navigator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <tuple>

namespace {

const QString kProfilePath = SiteRoutePrefix::kMobile + QStringLiteral("/profile");

MemberProfileRecord profileFrom(const char *json) {
    return MemberProfileRecord::fromJson(QJsonDocument::fromJson(json).object());
}

// Pins two fallback chains: the shown name goes from name to display_name to the handle to
// "Membre", and the handle goes from slug to username and may end up empty.
TEST(AppShellNameRule, TakesTheFirstPresentNameThenTheHandleThenMembre) {
    struct Case {
        const char *json;
        const char *shown;
        const char *handle;
    };
    // Null is skipped but an empty string is not: with name null, display_name "  Lucas  " is used
    // and trimmed to "Lucas". A number is accepted as text, so slug 42 gives "42" for both
    // results.
    const QList<Case> cases{
        {R"({"name":"Camille Laurent","display_name":"Camille","slug":"camille"})", "Camille Laurent",
         "camille"},
        // An empty display_name is taken, not skipped: the handle is shown.
        {R"({"display_name":"","slug":"camille","username":"cam"})", "camille", "camille"},
        {R"({"name":null,"display_name":"  Lucas  ","username":"lucas"})", "Lucas", "lucas"},
        {R"({"display_name":""})", "Membre", ""},
        {R"({})", "Membre", ""},
        {R"({"slug":42})", "42", "42"},
        {R"({"slug":null,"username":" lucas "})", "lucas", "lucas"},
    };
    for (const Case &c : cases) {
        const MemberProfileRecord profile = profileFrom(c.json);
        EXPECT_EQ(profile.shownName().toStdString(), c.shown) << c.json;
        EXPECT_EQ(profile.handle().toStdString(), c.handle) << c.json;
    }
}

TEST(AppActivityFlag, IsTrueExactlyInTheActiveStateAndNotifiesOnlyChanges) {
    AppActivity &activity = AppActivity::instance();
    // Puts the shared flag into a known state before the listener is attached; otherwise the first
    // event might not count as a change.
    AppShellState::applyApplicationState(Qt::ApplicationActive);
    QList<bool> heard;
    auto connection =
        QObject::connect(&activity, &AppActivity::foregroundChanged, [&](bool on) { heard << on; });
    // Seven events make four changes: inactive turns the flag off, hidden and suspended keep it
    // off, active turns it on, the second active is silent, then off and on again.
    const QList<Qt::ApplicationState> events{
        Qt::ApplicationInactive, Qt::ApplicationHidden,   Qt::ApplicationSuspended, Qt::ApplicationActive,
        Qt::ApplicationActive,   Qt::ApplicationInactive, Qt::ApplicationActive};
    for (Qt::ApplicationState state : events)
        AppShellState::applyApplicationState(state);
    EXPECT_EQ(heard, QList<bool>({false, true, false, true}));
    EXPECT_TRUE(activity.foreground());
    // The singleton outlives this test while the listener writes to a local list, so the
    // connection has to go first.
    QObject::disconnect(connection);
}

// Opens the whole application in a view and gives access to the shell's state object and to the
// requests the site has seen. The request counts run on for as long as the site's log does, so
// tests compare them with an earlier count or clear the log first.
class AppShellViewTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    // Must run before open(): it stores the cookie of a session for member 1, which the profile
    // fetch at start then uses.
    void signIn() { keepLoginCookie(store, site->store<SiteAccounts>().openSession(1)); }

    std::unique_ptr<QmlView> open(int width = 1280) {
        auto view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                              QSize(width, 720));
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns the view.
        EXPECT_NE(view->root(), nullptr);
        return view;
    }

    // Null when the shell item is missing or its property holds no such object, so each test
    // asserts the result before using it.
    static AppShellState *shellOf(const QmlView &view) {
        QQuickItem *shell = view.find(QStringLiteral("AppShell"));
        return shell ? shell->property("shellState").value<AppShellState *>() : nullptr;
    }

    int profileRequests() const { return int(site->requestsTo(kProfilePath).size()); }
    int threadListRequests() const {
        return int(site->requestsTo(SiteRoutePrefix::kMobile + QStringLiteral("/messages/threads")).size());
    }
};

TEST_F(AppShellViewTest, SignedOutAtStartWhenTheProfileCannotBeFetched) {
    auto view = open();
    AppShellState *shell = shellOf(*view);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return profileRequests() >= 1; }));
    // The wait above ends when the request is seen, not when its reply has been handled. A failed
    // fetch changes nothing that could be waited for, so a fixed pause gives the reply its time.
    spinFor(100);
    EXPECT_FALSE(MemberSession::instance().signedIn());
    EXPECT_EQ(MemberSession::instance().displayName(), QString());
    QQuickItem *name = view->find(QStringLiteral("statusName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QString("Membre"));
}

TEST_F(AppShellViewTest, TheHubBuildsTheLayoutOfTheWindowsWidthAloneAndItsThreadsLoadOnce) {
    signIn();
    for (const int width : {1280, 600}) {
        // Each width starts from an empty log, so the count below belongs to this window alone.
        site->clearRequests();
        auto view = open(width);
        ASSERT_TRUE(QmlView::waitFor([&] { return threadListRequests() >= 1; })) << width;
        // The wide window's start asked three times when the hub was made before the window's width
        // was known, then twice while the main pane built its first pane twice; once now.
        spinFor(300);
        // The wait above ends at the first request; the pause after it gives surplus requests time
        // to show up before the exact count is checked.
        EXPECT_EQ(threadListRequests(), 1) << width;
        // The layout turns wide at 900: 1280 gives the wide one and 600 the narrow one. The other
        // layout must be absent, not just hidden, because find returns nothing for it.
        EXPECT_NE(view->find(width >= 900 ? "hubWideLayout" : "hubNarrowLayout"), nullptr) << width;
        EXPECT_EQ(view->find(width >= 900 ? "hubNarrowLayout" : "hubWideLayout"), nullptr) << width;
    }
}

TEST_F(AppShellViewTest, ASignedInMemberShowsNameHandleAndAvatar) {
    signIn();
    auto view = open();
    AppShellState *shell = shellOf(*view);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return MemberSession::instance().signedIn(); }));
    EXPECT_EQ(MemberSession::instance().displayName(), QString("Camille Laurent"));
    EXPECT_EQ(MemberSession::instance().username(), QString("camille"));
    // The avatar address has to be absolute and point at the site, so that an image item can load
    // it directly.
    EXPECT_TRUE(MemberSession::instance().avatarUrl().startsWith(site->origin()))
        << MemberSession::instance().avatarUrl().toStdString();
    QQuickItem *name = view->find(QStringLiteral("statusName"));
    ASSERT_NE(name, nullptr);
    // The session is filled first and the label follows it, so the text is waited for rather than
    // read at once.
    EXPECT_TRUE(QmlView::waitFor([&] { return name->property("text").toString() == "Camille Laurent"; }));
}

// Counts profile requests around each page: what the page asks for itself while open, and one more
// from the shell once it is closed. No one is signed in, so the requests are counted whether or
// not they bring a profile.
TEST_F(AppShellViewTest, ClosingASectionPageReloadsTheProfile) {
    auto view = open();
    AppShellState *shell = shellOf(*view);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return profileRequests() == 1; }));
    // The home page reads the profile once itself, for its notifications badge.
    const QList<std::tuple<ZentroviaShellSection::Value, QString, int>> sections{
        {ZentroviaShellSection::Home, "HomeScreen", 1},
        {ZentroviaShellSection::Games, "GamesScreen", 0},
        {ZentroviaShellSection::Community, "CommunityScreen", 0},
    };
    for (const auto &[section, page, ownReads] : sections) {
        // Worked through: Home starts at 1, reaches 2 with its own read and 3 after closing. Games
        // then stays at 3 while open and goes to 4, and Community goes from 4 to 5.
        const int opened = profileRequests();
        shell->openSection(section);
        ASSERT_TRUE(QmlView::waitFor([&] { return view->find(page) != nullptr; })) << page.toStdString();
        // The page's own reads arrive; the shell itself asks nothing more while the page is open.
        const int before = opened + ownReads;
        EXPECT_TRUE(QmlView::waitFor([&] { return profileRequests() >= before; })) << page.toStdString();
        // That no request is made cannot be waited for, so time is allowed to pass before the
        // count is compared.
        spinFor(400);
        EXPECT_EQ(profileRequests(), before) << "no reload while the page is open";
        AppNavigator::instance().pop();
        ASSERT_TRUE(QmlView::waitFor([&] { return view->find(page) == nullptr; })) << page.toStdString();
        EXPECT_TRUE(QmlView::waitFor([&] { return profileRequests() == before + 1; })) << page.toStdString();
    }
}

// Tests both sides of the boundary: at 900 a section page rises, at 899 it slides.
TEST_F(AppShellViewTest, SectionPagesRiseInWideWindowsAndSlideInNarrowOnes) {
    for (const auto &[width, expected] : QList<std::pair<int, NavigationRequest::Transition>>{
             {900, NavigationRequest::Transition::SectionRise},
             {899, NavigationRequest::Transition::SectionSlide}}) {
        auto view = open(width);
        AppShellState *shell = shellOf(*view);
        ASSERT_NE(shell, nullptr);
        // The transition depends on the width the shell knows, so that value must have arrived
        // before a section is opened.
        ASSERT_TRUE(QmlView::waitFor([&] { return shell->windowWidth() == width; }));
        NavigationRequest *pushed = nullptr;
        auto connection = QObject::connect(&AppNavigator::instance(), &AppNavigator::pushRequested,
                                           [&](NavigationRequest *request) { pushed = request; });
        shell->openSection(ZentroviaShellSection::Games);
        // Checked without waiting: the push request is emitted while openSection runs.
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ(pushed->transition(), expected) << width;
        EXPECT_EQ(pushed->page(), AppNavigator::page("News", "GamesScreen"));
        // The listener writes to a variable of this loop pass, while the navigator lives on into
        // the next one.
        QObject::disconnect(connection);
        ASSERT_TRUE(QmlView::waitFor([&] { return view->find("GamesScreen") != nullptr; }));
        // The navigator is shared between the views, so the page is popped and seen to be gone
        // before the next window opens.
        AppNavigator::instance().pop();
        ASSERT_TRUE(QmlView::waitFor([&] { return view->find("GamesScreen") == nullptr; }));
    }
}

TEST_F(AppShellViewTest, EditProfileOpensTheAccountSectionWhenSignedOut) {
    auto view = open();
    AppShellState *shell = shellOf(*view);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return profileRequests() == 1; }));
    // Gives the reply to the start's profile fetch time to be handled, so that being signed out is
    // a settled result and not just the initial state.
    spinFor(50);
    ASSERT_FALSE(MemberSession::instance().signedIn());
    shell->openEditProfile();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("ProfileScreen") != nullptr; }));
    EXPECT_EQ(view->find("EditProfileScreen"), nullptr);
    // The profile page cannot fetch a profile either, so the sign-in page stands in its place.
    EXPECT_TRUE(QmlView::waitFor([&] { return view->find("LoginScreen") != nullptr; }));
    AppNavigator::instance().pop();
    EXPECT_TRUE(QmlView::waitFor([&] { return view->find("ProfileScreen") == nullptr; }));
}

TEST_F(AppShellViewTest, EditProfileOpensTheFormWhenSignedIn) {
    signIn();
    auto view = open();
    AppShellState *shell = shellOf(*view);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return MemberSession::instance().signedIn(); }));
    // Taken once the member is signed in, so the start's own request is already counted. Closing
    // the form must add exactly one, as closing a section page does.
    const int before = profileRequests();
    shell->openEditProfile();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("EditProfileScreen") != nullptr; }));
    AppNavigator::instance().pop();
    EXPECT_TRUE(QmlView::waitFor([&] { return profileRequests() == before + 1; }));
}

// Signs in through the real login page and checks that page and hub both change on a single
// profile fetch, and that closing the page afterwards still causes the usual reload.
TEST_F(AppShellViewTest, SigningInOnTheAccountPageShowsTheMemberInTheHubAtOnce) {
    auto view = open();
    AppShellState *shell = shellOf(*view);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QmlView::waitFor([&] { return profileRequests() == 1; }));
    shell->openSection(ZentroviaShellSection::Account);
    QQuickItem *login = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] { return (login = view->find("LoginScreen")) != nullptr; }));
    auto *state = login->property("state").value<LoginScreenState *>();
    ASSERT_NE(state, nullptr);
    QStringList shown;
    // Bounds the life of the connection below: the context is declared after the list, so it is
    // destroyed first, and the listener can no longer run once the list is gone.
    QObject context;
    QObject::connect(&TransientNotifications::instance(), &TransientNotifications::changed, &context, [&] {
        // The signal also has to be expected when a message goes away, so the text is noted only
        // while one is visible.
        if (TransientNotifications::instance().visible())
            shown << TransientNotifications::instance().text();
    });
    const int before = profileRequests();
    state->setUsername("camille");
    state->setPassword("motdepasse");
    state->submit();

    // The page turns into the profile and the hub below it follows, on one profile fetch.
    QQuickItem *pageName = nullptr;
    ASSERT_TRUE(QmlView::waitFor([&] {
        // Looked up again on each try, since the item does not exist until the login page has
        // given way to the profile. All three conditions are needed: the name is there, it is
        // visible, and the login page is gone.
        pageName = view->find("profileName");
        return pageName && pageName->isVisible() && view->find("LoginScreen") == nullptr;
    }));
    EXPECT_EQ(pageName->property("text").toString(), "Camille Laurent");
    EXPECT_EQ(shown, QStringList{"Connexion réussie."});
    QQuickItem *hubName = view->find(QStringLiteral("statusName"));
    ASSERT_NE(hubName, nullptr);
    EXPECT_EQ(hubName->property("text").toString(), "Camille Laurent");
    // One request serves both the page and the hub below it. Closing the page then adds the
    // second, hence before + 2 further down.
    EXPECT_EQ(profileRequests(), before + 1);

    AppNavigator::instance().pop();
    ASSERT_TRUE(QmlView::waitFor([&] { return view->find("ProfileScreen") == nullptr; }));
    EXPECT_TRUE(QmlView::waitFor([&] { return profileRequests() == before + 2; }));
    EXPECT_TRUE(MemberSession::instance().signedIn());
}

} // namespace
