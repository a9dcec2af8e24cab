#include "content_fixtures.h"
#include "models/article.h"
#include "models/game.h"
#include "services/app_update_service.h"
#include "services/app_update_service_testing.h"
#include "shell/app_shell_state.h"
#include "site_accounts.h"
#include "support/test_support.h"
#include "ui_support/qml_view.h"
#include "ui_support/qml_warnings.h"
#include "widgets/app_navigator.h"
#include "widgets/app_pages.h"
#include "widgets/shell_section.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every page, sheet and dialog that a signed-in member can open prints nothing while it opens, loads,
// lays out and closes, at both widths, and draws nothing through a shader effect. A binding loop or a failed
// binding prints once per evaluation, so a warning seen here is one that a member's visit repeats; each is
// named with its page.
class PageWarningsTest : public SiteTest {
protected:
    bool withAllRoutes() const override { return true; }

    /// One thing to open: `open` opens it over the window as it stands (false when a control it goes
    /// through is missing); it counts as loaded once the `shown` items are visible, the `popups`
    /// are open, no spinner turns and the site has gone quiet. `walk` then takes it through its own
    /// states (a profile's tabs).
    struct Page {
        QString name;
        std::function<bool()> open;
        QStringList shown;
        QStringList popups;
        std::function<bool()> walk;
    };

    void SetUp() override {
        SiteTest::SetUp();
        const QString session = site->store<SiteAccounts>().openSession(1);
        store.entries.insert(
            QStringLiteral("zvr_wp_cookie_map_v1"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{SiteAccounts::kLoginCookie, session}})
                                  .toJson(QJsonDocument::Compact)));
    }

    // ---- what the window shows ----

    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found) {
        if (item->objectName() == name)
            found << item;
        for (QQuickItem *child : item->childItems())
            collect(child, name, found);
    }
    QList<QQuickItem *> itemsNamed(const QString &name) const {
        QList<QQuickItem *> found;
        if (view && view->window)
            collect(view->window->contentItem(), name, found);
        return found;
    }
    /// The visible item of that name: the page on top, a popup, or the hub when no page covers it.
    QQuickItem *shownItem(const QString &name) const {
        for (QQuickItem *item : itemsNamed(name)) {
            if (item->isVisible() && item->width() > 0 && item->height() > 0)
                return item;
        }
        return nullptr;
    }
    QList<QObject *> openPopups() const {
        QList<QObject *> open;
        for (QObject *object : view->window->findChildren<QObject *>()) {
            if (object->inherits("QQuickPopup") && object->property("visible").toBool())
                open << object;
        }
        return open;
    }
    bool popupOpen(const QString &name) const {
        const QList<QObject *> open = openPopups();
        return std::any_of(open.begin(), open.end(), [&](QObject *popup) {
            return popup->objectName() == name && popup->property("opened").toBool();
        });
    }
    bool spinning() const {
        std::function<bool(QQuickItem *)> turns = [&](QQuickItem *item) {
            if (!item->isVisible())
                return false;
            // The foot of a list that loads its next page on the way down turns for as long as
            // there is one: not a page still loading.
            const QString name = item->objectName();
            if (name.endsWith(QLatin1String("Spinner")) && !name.endsWith(QLatin1String("MoreSpinner")))
                return true;
            const QList<QQuickItem *> children = item->childItems();
            return std::any_of(children.begin(), children.end(), turns);
        };
        return turns(view->window->contentItem());
    }
    bool loaded(const Page &page) const {
        return view->stacksStill() && !spinning() &&
               std::all_of(page.shown.begin(), page.shown.end(),
                           [&](const QString &name) { return shownItem(name) != nullptr; }) &&
               std::all_of(page.popups.begin(), page.popups.end(),
                           [&](const QString &name) { return popupOpen(name); });
    }
    /// What a page still lacks, for a failure's message.
    QString lacking(const Page &page) const {
        QStringList lacks;
        if (!view->stacksStill())
            lacks << QStringLiteral("the page stack moves");
        for (const QString &name : page.shown) {
            if (!shownItem(name))
                lacks << name;
        }
        for (const QString &name : page.popups) {
            if (!popupOpen(name))
                lacks << name + QStringLiteral(" (popup)");
        }
        if (spinning())
            lacks << QStringLiteral("a spinner turns");
        return lacks.join(QStringLiteral(", "));
    }
    /// The shown items drawn through a shader effect (the toolkit's elevation, a graphical effect),
    /// each named by its type and the nearest named item above it: the software scene graph, which
    /// the client picks where there is no GPU, leaves them out, and with them what they draw.
    QStringList shaderDrawn() const {
        QStringList found;
        std::function<void(QQuickItem *, const QString &)> walk = [&](QQuickItem *item, QString named) {
            if (!item->isVisible())
                return;
            if (!item->objectName().isEmpty())
                named = item->objectName();
            if (item->inherits("QQuickShaderEffect"))
                found << QString::fromLatin1(item->parentItem()
                                                 ? item->parentItem()->metaObject()->className()
                                                 : item->metaObject()->className()) +
                             QStringLiteral(" in ") + named;
            for (QQuickItem *child : item->childItems())
                walk(child, named);
        };
        walk(view->window->contentItem(), QString());
        found.removeDuplicates();
        return found;
    }
    // Every layout run and the window drawn, twice (a layout can change what the next one lays out):
    // a grab polishes, synchronises and renders at once, where a requested frame may never come
    // while nothing in the window changes.
    bool laidOut() const {
        for (int pass = 0; pass < 2; ++pass) {
            if (view->window->grabWindow().isNull())
                return false;
        }
        return true;
    }
    // Until the site has had no request for a while: what a page loads after its first answer (the
    // reader reviews under an article, pictures) lays out again. Pollers keep some pages busy, so
    // this gives up quietly after its limit.
    void siteQuiet() const {
        QElapsedTimer still;
        still.start();
        qsizetype seen = site->requests().size();
        QmlView::waitFor(
            [&] {
                if (site->requests().size() != seen) {
                    seen = site->requests().size();
                    still.restart();
                }
                return still.elapsed() >= 250;
            },
            2000);
    }

    // ---- the controls a member would use ----

    QObject *stateOf(const char *item, const char *property) const {
        QQuickItem *found = view->find(QLatin1String(item));
        return found ? found->property(property).value<QObject *>() : nullptr;
    }
    QObject *hubState() const { return stateOf("MessengerHubScreen", "hubState"); }
    bool hub(const char *method) const {
        QObject *state = hubState();
        return state && QMetaObject::invokeMethod(state, method);
    }
    bool hub(const char *method, qint64 id) const {
        QObject *state = hubState();
        return state && QMetaObject::invokeMethod(state, method, Q_ARG(qint64, id));
    }
    bool openServer() const {
        QObject *state = hubState();
        return state &&
               QMetaObject::invokeMethod(state, "openServer", Q_ARG(qint64, 1), Q_ARG(bool, false)) &&
               QmlView::waitFor([state] { return state->property("hasServerRecord").toBool(); }, 5000);
    }
    bool textChannel() const {
        return openServer() && hub("selectChannel", 10) &&
               QmlView::waitFor([this] { return shownItem(QStringLiteral("channelMessages")); }, 5000);
    }
    bool section(ZentroviaShellSection::Value value) const {
        auto *shell = qobject_cast<AppShellState *>(stateOf("AppShell", "shellState"));
        if (!shell)
            return false;
        shell->openSection(value);
        return true;
    }
    bool push(const char *module, const char *page, const QVariantMap &properties = {}) const {
        AppNavigator::instance().push(AppNavigator::page(QLatin1String(module), QLatin1String(page)),
                                      properties);
        return true;
    }
    /// Emits a signal of the visible item of that name, once it shows (a button's `clicked`).
    bool press(const char *name, const char *signal = "clicked") const {
        QQuickItem *item = nullptr;
        return QmlView::waitFor(
                   [&] { return view->stacksStill() && (item = shownItem(QLatin1String(name))) != nullptr; },
                   8000) &&
               QMetaObject::invokeMethod(item, signal);
    }
    bool hubPopup(const char *name, const char *method = "open") const {
        QQuickItem *hubItem = view->find(QStringLiteral("MessengerHubScreen"));
        QObject *popup = hubItem ? hubItem->findChild<QObject *>(QLatin1String(name)) : nullptr;
        return popup && QMetaObject::invokeMethod(popup, method);
    }
    bool member(const char *method, int row) const {
        QObject *panel = nullptr;
        return openServer() &&
               QmlView::waitFor(
                   [&] {
                       panel = stateOf("MessengerMembersPanel", "panelState");
                       auto *rows = panel ? panel->property("rows").value<QAbstractItemModel *>() : nullptr;
                       return rows && rows->rowCount() > row;
                   },
                   5000) &&
               QMetaObject::invokeMethod(panel, method, Q_ARG(int, row));
    }
    bool article(qint64 id, const char *type) const {
        Article record;
        record.id = id;
        record.postType = QLatin1String(type);
        AppPages::article(record);
        return true;
    }
    bool game(qint64 id) const {
        Game record;
        record.id = id;
        return push("News", "GameDetailScreen", {{QStringLiteral("game"), QVariant::fromValue(record)}});
    }
    bool publicProfile(qint64 userId) const {
        QVariantMap properties;
        if (userId > 0)
            properties.insert(QStringLiteral("userId"), userId);
        AppNavigator::instance().push(AppNavigator::screen(QStringLiteral("PublicProfileScreen")),
                                      properties);
        return true;
    }
    // The profile's three tabs, each shown and laid out.
    bool profileTabs() const {
        QQuickItem *body = shownItem(QStringLiteral("profileBody"));
        if (!body)
            return false;
        const QList<std::pair<int, const char *>> tabs{{1, "collectionTab"}, {2, "hypeTab"}, {0, "postsTab"}};
        for (const auto &[tab, name] : tabs) {
            body->setProperty("tab", tab);
            if (!QmlView::waitFor([&] { return shownItem(QLatin1String(name)) != nullptr; }, 10000) ||
                !laidOut()) {
                ADD_FAILURE() << "the tab " << name << " did not show";
                return false;
            }
        }
        return true;
    }
    bool narrowHub() const {
        QQuickItem *hubItem = view->find(QStringLiteral("MessengerHubScreen"));
        return hubItem && hubItem->setProperty("wide", false) && openServer();
    }

    /// Back to the hub: every popup closed, every page above it closed.
    bool backToTheHub() const {
        for (QObject *popup : openPopups())
            QMetaObject::invokeMethod(popup, "close");
        AppNavigator::instance().popToRoot();
        return QmlView::waitFor(
            [&] {
                return openPopups().isEmpty() && AppNavigator::instance().depth() == 1 && view->stacksStill();
            },
            10000);
    }

    QList<Page> pages() const;

    std::unique_ptr<QmlView> view;
};

QList<PageWarningsTest::Page> PageWarningsTest::pages() const {
    const auto nothing = [] { return true; };
    const QVariantMap lucas{{QStringLiteral("otherUserId"), 2},
                            {QStringLiteral("otherName"), QStringLiteral("Lucas Moreau")},
                            {QStringLiteral("avatarUrl"), QString()},
                            {QStringLiteral("isOnline"), true},
                            {QStringLiteral("embedded"), false}};
    QList<Page> pages{
        // The hub in the wide layout, with what it opens in place.
        {"hub", nothing, {"hubWideLayout"}, {}, {}},
        {"hub: text channel",
         [this] { return textChannel(); },
         {"channelMessages", "channelComposer"},
         {},
         {}},
        {"hub: voice channel",
         [this] { return openServer() && hub("selectChannel", 12); },
         {"VoiceChannelPane", "voiceJoinButton"},
         {},
         {}},
        {"hub: directory", [this] { return hub("openDirectory"); }, {"directoryCards"}, {}, {}},
        {"hub: private messages", [this] { return hub("openDms"); }, {"threadList"}, {}, {}},
        {"hub: toolbox menu", [this] { return press("toolboxButton", "tapped"); }, {}, {"toolboxMenu"}, {}},
        {"hub: add-server sheet", [this] { return hubPopup("addServerSheet"); }, {}, {"addServerSheet"}, {}},
        {"hub: status sheet", [this] { return hubPopup("statusSheet"); }, {}, {"statusSheet"}, {}},
        {"hub: create-server dialog",
         [this] {
             QObject *state = hubState();
             return state && QMetaObject::invokeMethod(state, "chooseAddServer", Q_ARG(QString, "create"));
         },
         {},
         {"createServerDialog"},
         {}},
        {"hub: join dialog", [this] { return hub("joinViaInvite"); }, {}, {"joinInviteDialog"}, {}},
        {"hub: invitation dialog",
         [this] { return openServer() && hub("createInviteForSelectedServer"); },
         {},
         {"inviteReadyDialog"},
         {}},
        {"hub: channel editor",
         [this] { return openServer() && hub("showEditChannelDialog", 13); },
         {},
         {"channelEditorDialog"},
         {}},
        // Rows of the demo server: the owners' header, camille, a gap, the members' header, lucas.
        {"hub: mini-profile", [this] { return member("openMember", 4); }, {}, {"memberMiniProfile"}, {}},
        {"hub: member actions",
         [this] { return member("showMemberMenu", 4); },
         {},
         {"memberActionSheet"},
         {}},
        {"hub: emoji sheet",
         [this] { return textChannel() && press("composerEmoji"); },
         {},
         {"emojiSheet"},
         {}},
        {"hub: GIF sheet",
         [this] { return textChannel() && press("composerGif"); },
         {"gifGrid"},
         {"gifPickerSheet"},
         {}},
        {"hub: attachment menu",
         [this] { return textChannel() && press("composerAttach"); },
         {},
         {"composerAttachMenu"},
         {}},
        {"hub: message actions",
         [this] { return textChannel() && press("channelMessageTile", "more"); },
         {},
         {"messageActions"},
         {}},
        {"hub: pinned messages",
         [this] { return textChannel() && press("pinsButton"); },
         {},
         {"pinnedMessages"},
         {}},
        {"update dialog",
         [this] {
             AppUpdateInfo offer;
             offer.version = QStringLiteral("1.4.2");
             offer.build = 57;
             AppUpdateServiceTesting::setPending(offer);
             return press("updateButton", "pressed");
         },
         {},
         {"appUpdateDialog"},
         {}},

        // The sections of the shell and the pages they open.
        {"home", [this] { return section(ZentroviaShellSection::Home); }, {"homeList"}, {}, {}},
        {"home: categories drawer",
         [this] { return section(ZentroviaShellSection::Home) && press("menuButton"); },
         {},
         {"homeDrawer"},
         {}},
        {"latest news", [this] { return push("News", "LatestNewsScreen"); }, {"latestList"}, {}, {}},
        {"category articles",
         [this] {
             return push(
                 "News", "CategoryArticlesScreen",
                 {{QStringLiteral("categoryId"), 1.0}, {QStringLiteral("categoryName"), "Actualités"}});
         },
         {"categoryList"},
         {},
         {}},
        {"news article", [this] { return article(longReadFixture().id, "post"); }, {"articleList"}, {}, {}},
        {"plain article", [this] { return article(103, "post"); }, {"articleList"}, {}, {}},
        {"review", [this] { return article(201, "review"); }, {"articleList"}, {}, {}},
        {"games", [this] { return section(ZentroviaShellSection::Games); }, {"gamesList"}, {}, {}},
        {"game", [this] { return game(58); }, {"gameDetailList"}, {}, {}},
        {"game without picture or description", [this] { return game(57); }, {"gameDetailList"}, {}, {}},
        {"reader reviews",
         [this] {
             return push("News", "GameReaderReviewsScreen",
                         {{QStringLiteral("gameId"), 58.0}, {QStringLiteral("gameName"), "Hades II"}});
         },
         {"reviewsList"},
         {},
         {}},
        {"community", [this] { return section(ZentroviaShellSection::Community); }, {"feedList"}, {}, {}},
        {"community: notifications",
         [this] { return section(ZentroviaShellSection::Community) && press("notificationsButton"); },
         {},
         {"notificationsSheet"},
         {}},
        {"account", [this] { return section(ZentroviaShellSection::Account); }, {"followersChip"}, {}, {}},
        {"own public profile",
         [this] { return publicProfile(0); },
         {"profileBody", "profileTabs", "postBox"},
         {},
         [this] { return profileTabs(); }},
        {"public profile of another member",
         [this] { return publicProfile(2); },
         {"profileBody", "profileTabs", "followButton"},
         {},
         [this] {
             if (shownItem(QStringLiteral("postBox"))) {
                 ADD_FAILURE() << "a post box on another member's profile";
                 return false;
             }
             return profileTabs();
         }},
        {"edit profile",
         [] {
             AppNavigator::instance().push(AppNavigator::screen(QStringLiteral("EditProfileScreen")));
             return true;
         },
         {"formList"},
         {},
         {}},
        {"sign-in page",
         [] {
             AppNavigator::instance().push(AppNavigator::screen(QStringLiteral("LoginScreen")));
             return true;
         },
         {"usernameField", "submitButton"},
         {},
         {}},
        {"private messages page",
         [this] {
             return push("Messenger", "PrivateMessagesScreen",
                         {{QStringLiteral("wide"), false}, {QStringLiteral("embedded"), false}});
         },
         {"PrivateMessagesScreen", "threadList"},
         {},
         {}},
        {"private messages page: new message",
         [this] {
             return push("Messenger", "PrivateMessagesScreen",
                         {{QStringLiteral("wide"), false}, {QStringLiteral("embedded"), false}}) &&
                    press("newMessageFab");
         },
         {},
         {"composeMessageSheet"},
         {}},
        {"private conversation",
         [this, lucas] { return push("Messenger", "PrivateConversationScreen", lucas); },
         {"conversationAppBar", "messageList", "conversationComposer"},
         {},
         {}},
        {"server settings",
         [this] { return openServer() && hub("openServerSettings"); },
         {"MessengerServerSettingsScreen", "settingsScroller"},
         {},
         {}},
        {"server members",
         [this] { return openServer() && hub("openServerSettings") && press("manageRolesButton"); },
         {"MessengerMembersPanel"},
         {},
         {}},

        // The narrow hub last: it leaves the hub narrow.
        {"narrow hub", [this] { return narrowHub(); }, {"hubNarrowLayout"}, {}, {}},
        {"narrow hub: text channel page",
         [this] { return narrowHub() && hub("openChannelPage", 10); },
         {"ChannelChatPage", "channelMessages"},
         {},
         {}},
        {"narrow hub: voice channel page",
         [this] { return narrowHub() && hub("openChannelPage", 12); },
         {"ChannelChatPage", "voiceJoinButton"},
         {},
         {}},
        {"narrow hub: members sheet",
         [this] { return narrowHub() && hub("openMembersSheet"); },
         {},
         {"membersSheet"},
         {}},
        {"narrow hub: private messages",
         [this] { return narrowHub() && hub("openDms"); },
         {"threadList"},
         {},
         {}},
    };
    return pages;
}

TEST_F(PageWarningsTest, EveryPageOpensLoadsAndClosesWithoutAWarning) {
    for (const int width : {900, 1280}) {
        SCOPED_TRACE(testing::Message() << width << " px");
        // The hub's own start counts with its first page.
        auto warnings = std::make_unique<QmlWarnings>();
        view = std::make_unique<QmlView>(QStringLiteral("qrc:/Zentrovia/Shell/ZentroviaApp.qml"),
                                         QSize(width, 720));
        ASSERT_NE(view->root(), nullptr);
        for (const Page &page : pages()) {
            SCOPED_TRACE(page.name.toStdString());
            if (!warnings)
                warnings = std::make_unique<QmlWarnings>();
            EXPECT_TRUE(page.open()) << "cannot open";
            EXPECT_TRUE(QmlView::waitFor([&] { return loaded(page); }, 15000))
                << "not loaded: " << lacking(page).toStdString();
            siteQuiet();
            EXPECT_TRUE(laidOut());
            EXPECT_EQ(shaderDrawn(), QStringList());
            if (page.walk) {
                EXPECT_TRUE(page.walk());
            }
            EXPECT_TRUE(backToTheHub());
            EXPECT_TRUE(laidOut());
            EXPECT_EQ(warnings->all(), QStringList()) << page.name.toStdString() << " at " << width << " px";
            warnings.reset();
        }
        view.reset();
    }
}

} // namespace
